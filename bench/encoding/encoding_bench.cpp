// Decoding throughput of the document decoders against glibc iconv on the
// same files: a 100 MB UTF-8 file, a 20 MB GBK file and a 20 MB windows-1252
// file, written to a temporary folder and read back once. Each side decodes
// the bytes in memory to UTF-8; the best of several runs counts. Last, the
// whole command reads the UTF-8 file, against a plain read of it.

#include <iconv.h>

#include <chrono>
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

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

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

std::vector<std::string> gbk_characters() {
  std::vector<std::string> out;
  for (int lead = 0xB0; lead <= 0xD7; ++lead) {
    for (int trail = 0xA1; trail <= 0xF9; ++trail) out.push_back({static_cast<char>(lead), static_cast<char>(trail)});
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
    const auto start = Clock::now();
    volatile size_t sink = decode(std::move(input));
    (void)sink;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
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
  const std::string gbk = write_and_read(folder / "gbk.md", text_of(20'000'000, gbk_characters()));
  const std::string latin = write_and_read(folder / "cp1252.md", text_of(20'000'000, latin_characters()));
  compare("UTF-8", utf8, "UTF-8", "UTF-8");
  compare("GBK", gbk, "GBK", "GB18030");
  compare("windows-1252", latin, "windows-1252", "CP1252");
  compare_read("UTF-8 file", folder / "utf8.md");
  std::filesystem::remove_all(folder);
}
