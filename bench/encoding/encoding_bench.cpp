// Decoding throughput of the document decoders against glibc iconv on the
// same bytes: a 100 MB UTF-8 file and 20 MB files in GBK, windows-1252,
// Shift_JIS and EUC-KR, written to a temporary folder and read back once,
// then the pages of the shared corpus that GBK and Shift_JIS can encode
// (mostly ASCII markup around the text), when the corpus is there. Each
// side decodes the bytes in memory to UTF-8 into output allocated the same
// way; both must give the same text. After a warm-up run, the median of
// several runs counts. Last, the whole command reads the UTF-8 file,
// against a plain read of it.
//
//   encoding_bench [corpus pages folder]   (default ../shared/corpus/web-pages)

#include <iconv.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/fs/read_with_encoding.h"
#include "encoding/detect.h"
#include "files/file_io.h"

namespace {

constexpr int kRuns = 7;
constexpr double kTarget = 2.0;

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
// text. One run warms up first; the median of the rest counts.
double median_seconds(const std::string& bytes, const std::function<size_t(std::string)>& decode) {
  std::vector<double> times;
  for (int run = 0; run <= kRuns; ++run) {
    std::string input = bytes;
    const double start = thread_seconds();
    volatile size_t sink = decode(std::move(input));
    (void)sink;
    if (run > 0) times.push_back(thread_seconds() - start);
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// iconv's output gets what the decoders give theirs: room for three bytes
// per input byte, not written before the conversion (so only the pages it
// fills are faulted in), backed by huge pages where the size is worth it.
struct IconvOutput {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  bool complete = false;
};

IconvOutput iconv_decode(const char* from, std::string_view bytes) {
  const size_t capacity = bytes.size() * 3 + 16;
  IconvOutput out{std::unique_ptr<char[]>(new char[capacity])};
  constexpr uintptr_t kHuge = 2 << 20;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(out.data.get()) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(out.data.get()) + capacity) & ~(kHuge - 1);
  if (capacity >= (4u << 20) && first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  iconv_t converter = iconv_open("UTF-8", from);
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char* target = out.data.get();
  size_t out_left = capacity;
  out.complete = iconv(converter, &in, &in_left, &target, &out_left) != static_cast<size_t>(-1);
  iconv_close(converter);
  out.size = capacity - out_left;
  return out;
}

bool all_agree = true;

// Both sides must decode the same bytes to the same text, and the label must
// have been taken (a label that fails falls back to UTF-8).
void check_same_text(const char* title, const std::string& bytes, const char* label, const char* iconv_name) {
  const auto ours = norvane::encoding::decode_document(bytes, label).value();
  const auto theirs = iconv_decode(iconv_name, bytes);
  std::string upper = label;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (ours.encoding == upper && theirs.complete && ours.content == std::string_view(theirs.data.get(), theirs.size)) return;
  std::fprintf(stderr, "%s: the two sides do not give the same text (ours as %s)\n", title, ours.encoding.c_str());
  all_agree = false;
}

void compare(const char* title, const std::string& bytes, const char* label, const char* iconv_name) {
  check_same_text(title, bytes, label, iconv_name);
  const double megabytes = bytes.size() / 1e6;
  using norvane::encoding::decode_document;
  const double ours = median_seconds(bytes, [&](std::string input) { return decode_document(std::move(input), label).value().content.size(); });
  const double detected = median_seconds(bytes, [&](std::string input) { return decode_document(std::move(input), std::nullopt).value().content.size(); });
  const double theirs = median_seconds(bytes, [&](std::string input) { return iconv_decode(iconv_name, input).size; });
  std::printf("%-16s %7.1f MB  labelled %8.1f MB/s  detected %8.1f MB/s  iconv %8.1f MB/s  ratio %5.2fx (detected %5.2fx)  target %.1fx\n",
              title, megabytes, megabytes / ours, megabytes / detected, megabytes / theirs, theirs / ours, theirs / detected, kTarget);
}

// The corpus pages that iconv encodes completely in `encoding` and that hold
// more than ASCII, encoded and repeated to about `size` bytes.
std::optional<std::string> corpus_text(const std::filesystem::path& folder, const char* encoding, size_t size) {
  if (!std::filesystem::is_directory(folder)) return std::nullopt;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::string pages;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    const std::string utf8 = page.str();
    std::string encoded(utf8.size() * 2 + 16, '\0');
    iconv_t converter = iconv_open(encoding, "UTF-8");
    char* from = const_cast<char*>(utf8.data());
    size_t from_left = utf8.size();
    char* to = encoded.data();
    size_t to_left = encoded.size();
    const bool complete = iconv(converter, &from, &from_left, &to, &to_left) != static_cast<size_t>(-1);
    iconv_close(converter);
    encoded.resize(encoded.size() - to_left);
    if (complete && std::count_if(encoded.begin(), encoded.end(), [](char c) { return c & 0x80; }) * 100 > static_cast<long>(encoded.size())) pages += encoded;
  }
  if (pages.empty()) return std::nullopt;
  std::string out;
  while (out.size() < size) out += pages;
  return out;
}

// The whole command on a file in the page cache against reading the file
// alone: what examining, detecting and decoding add to the read. Nothing to
// copy before these runs.
void compare_read(const char* title, const std::filesystem::path& path) {
  const double megabytes = std::filesystem::file_size(path) / 1e6;
  const double command = median_seconds({}, [&](std::string) {
    return norvane::fs::read_file_with_encoding(path.string(), std::nullopt).value().content.size();
  });
  const double plain = median_seconds({}, [&](std::string) { return norvane::files::read_whole_file(path.string()).value().size(); });
  std::printf("%-16s %7.1f MB  read_file_with_encoding %8.1f MB/s  plain read %8.1f MB/s  ratio %5.2fx\n", title, megabytes,
              megabytes / command, megabytes / plain, plain / command);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path corpus = argc > 1 ? argv[1] : "../shared/corpus/web-pages";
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
  if (const auto pages = corpus_text(corpus, "GBK", 20'000'000)) compare("GBK pages", *pages, "GBK", "GB18030");
  if (const auto pages = corpus_text(corpus, "CP932", 20'000'000)) compare("Shift_JIS pages", *pages, "Shift_JIS", "CP932");
  else std::printf("(no corpus pages at %s)\n", corpus.c_str());
  compare_read("UTF-8 file", folder / "utf8.md");
  std::filesystem::remove_all(folder);
  return all_agree ? 0 : 1;
}
