// Packs the built interface (dist/) into the executable's asset table: one
// blob of Brotli streams and a C++ source that locates each file in it.
//
//   norvane_asset_table <dist folder> <blob file> <source file>
//
// Runs on every build; when neither the input nor this tool changed since the
// outputs were made, it leaves them untouched, so nothing recompiles or relinks.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "brotli_compress.h"
#include "digest.h"
#include "dist_files.h"
#include "output_file.h"
#include "table_layout.h"
#include "table_source.h"

namespace fs = std::filesystem;
using namespace norvane::asset_table;

namespace {

struct Paths {
  fs::path dist;
  fs::path blob;
  fs::path source;
};

// Covers this tool's own executable, so a changed generator regenerates.
std::string input_digest(const Paths& paths, const std::vector<DistFile>& files) {
  Sha256 sha256;
  sha256.add(read_file("/proc/self/exe"));
  sha256.add(paths.blob.string());
  for (const DistFile& file : files) {
    sha256.add(file.path);
    sha256.add(std::to_string(file.bytes.size()) + ":");
    sha256.add(file.bytes);
  }
  return sha256.hex();
}

bool outputs_current(const Paths& paths, const std::string& digest) {
  const auto source = existing_content(paths.source);
  return source && recorded_digest(*source) == digest && fs::exists(paths.blob);
}

void generate(const Paths& paths, const std::vector<DistFile>& files, const std::string& digest) {
  std::vector<std::span<const std::uint8_t>> plain;
  for (const DistFile& file : files) plain.emplace_back(file.bytes);
  const TableLayout layout = lay_out(files, brotli_compress_all(plain));
  const auto& blob = layout.blob;
  write_if_changed(paths.blob, {reinterpret_cast<const char*>(blob.data()), blob.size()});
  write_if_changed(paths.source, table_source(layout, fs::absolute(paths.blob), digest));
}

bool has_page(const std::vector<DistFile>& files) {
  return std::ranges::binary_search(files, std::string("/index.html"), {}, &DistFile::path);
}

int run(const Paths& paths) {
  if (!fs::is_directory(paths.dist)) {
    std::fprintf(stderr, "dist/ not found: run npm run build (looked for %s)\n", paths.dist.c_str());
    return 1;
  }
  const std::vector<DistFile> files = read_dist(paths.dist);
  if (!has_page(files)) {
    std::fprintf(stderr, "dist/index.html not found: run npm run build\n");
    return 1;
  }
  const std::string digest = input_digest(paths, files);
  if (!outputs_current(paths, digest)) generate(paths, files, digest);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <dist folder> <blob file> <source file>\n", argv[0]);
    return 2;
  }
  try {
    return run({argv[1], argv[2], argv[3]});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "norvane_asset_table: %s\n", error.what());
    return 1;
  }
}
