// Decoding throughput of the document decoders against glibc iconv on the
// same files: a 100 MB UTF-8 file and 20 MB files in GBK, windows-1252,
// Shift_JIS and EUC-KR, written to a temporary folder and read back once. Each side decodes
// the bytes in memory to UTF-8; the best of several runs counts. Last, the
// whole command reads the UTF-8 file, against a plain read of it.

#include <iconv.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "commands/fs/encoding/detect.h"
#include "commands/fs/encoding/read_with_encoding.h"
#include "commands/fs/file_io.h"

namespace {

constexpr int kRuns = 5;

// The calling thread's processor time: both sides run on one thread, and
// this clock keeps the comparison fair on a machine busy with other work.
double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Mixed prose: mostly ASCII words with the given multi-byte characters.
std::string text_of(size_t size, const std::vector<std::string>& characters) {
  std::mt19937 random(7);
  std::string out;
  out.reserve(size + 16);
  while (out.size() < size) {
    if (random() % 3 == 0) out += "word ";
    out += characters[random() % characters.size()];
    if (random() % 40 == 0) out += "\n";
  }
  out.resize(size);
  return out;
}

// Two-byte characters from the given lead and trail ranges.
std::vector<std::string> pairs(int lead_low, int lead_high, int trail_low, int trail_high) {
  std::vector<std::string> out;
  for (int lead = lead_low; lead <= lead_high; ++lead) {
    for (int trail = trail_low; trail <= trail_high; ++trail) out.push_back({static_cast<char>(lead), static_cast<char>(trail)});
  }
  return out;
}

std::vector<std::string> latin_characters() {
  std::vector<std::string> out;
  for (int byte = 0xC0; byte <= 0xFF; ++byte) out.push_back({static_cast<char>(byte)});
  for (const int byte : {0x80, 0x93, 0x94, 0x96}) out.push_back({static_cast<char>(byte)});
  for (const char* word : {"the ", "and ", "caf", "s "}) out.push_back(word);
  return out;
}

std::string write_and_read(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Each run gets its own copy of the bytes, made before the clock starts:
// the command decodes the buffer it has just read and may keep it as the
// text.
double best_seconds(const std::string& bytes, const std::function<size_t(std::string)>& decode) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    std::string input = bytes;
    const double start = thread_seconds();
    volatile size_t sink = decode(std::move(input));
    (void)sink;
    best = std::min(best, thread_seconds() - start);
  }
  return best;
}

size_t iconv_decode(const char* from, const std::string& bytes) {
  iconv_t converter = iconv_open("UTF-8", from);
  std::string out(bytes.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char* target = out.data();
  size_t out_left = out.size();
  const size_t result = iconv(converter, &in, &in_left, &target, &out_left);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1)) std::fprintf(stderr, "iconv from %s failed\n", from);
  return out.size() - out_left;
}

void compare(const char* title, const std::string& bytes, const char* label, const char* iconv_name) {
  const double megabytes = bytes.size() / 1e6;
  using norvane::fs::encoding::decode_document;
  const double ours = best_seconds(bytes, [&](std::string input) { return decode_document(std::move(input), label).content.size(); });
  const double detected = best_seconds(bytes, [&](std::string input) { return decode_document(std::move(input), std::nullopt).content.size(); });
  const double theirs = best_seconds(bytes, [&](std::string input) { return iconv_decode(iconv_name, input); });
  std::printf("%-14s %7.1f MB  labelled %8.1f MB/s  detected %8.1f MB/s  iconv %8.1f MB/s  ratio %5.2fx (detected %5.2fx)\n",
              title, megabytes, megabytes / ours, megabytes / detected, megabytes / theirs, theirs / ours, theirs / detected);
}

// The whole command on a file in the page cache against reading the file
// alone: what examining, detecting and decoding add to the read. Nothing to
// copy before these runs.
void compare_read(const char* title, const std::filesystem::path& path) {
  const double megabytes = std::filesystem::file_size(path) / 1e6;
  const double command = best_seconds({}, [&](std::string) {
    return norvane::fs::read_file_with_encoding(path.string(), std::nullopt).value().content.size();
  });
  const double plain = best_seconds({}, [&](std::string) { return norvane::fs::read_whole_file(path.string()).value().size(); });
  std::printf("%-14s %7.1f MB  read_file_with_encoding %8.1f MB/s  plain read %8.1f MB/s  ratio %5.2fx\n", title, megabytes,
              megabytes / command, megabytes / plain, plain / command);
}

}  // namespace

int main() {
  const auto folder = std::filesystem::temp_directory_path() / "norvane-encoding-bench";
  std::filesystem::create_directories(folder);
  const std::string utf8 = write_and_read(folder / "utf8.md", text_of(100'000'000, {"中", "文", "é", "—", "x"}));
  const std::string gbk = write_and_read(folder / "gbk.md", text_of(20'000'000, pairs(0xB0, 0xD7, 0xA1, 0xF9)));
  const std::string latin = write_and_read(folder / "cp1252.md", text_of(20'000'000, latin_characters()));
  // Kanji of the first level and Hangul syllables.
  const std::string shift_jis = write_and_read(folder / "sjis.md", text_of(20'000'000, pairs(0x89, 0x97, 0x40, 0x7E)));
  const std::string euc_kr = write_and_read(folder / "euckr.md", text_of(20'000'000, pairs(0xB0, 0xC8, 0xA1, 0xFE)));
  compare("UTF-8", utf8, "UTF-8", "UTF-8");
  compare("GBK", gbk, "GBK", "GB18030");
  compare("windows-1252", latin, "windows-1252", "CP1252");
  compare("Shift_JIS", shift_jis, "Shift_JIS", "CP932");
  compare("EUC-KR", euc_kr, "EUC-KR", "CP949");
  compare_read("UTF-8 file", folder / "utf8.md");
  std::filesystem::remove_all(folder);
}
