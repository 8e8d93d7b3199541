#include "table_layout.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>

#include "digest.h"

namespace norvane::asset_table {
namespace {

bool is_script(const std::string& path) { return path.ends_with(".js") || path.ends_with(".mjs"); }

std::string folded(const std::string& path) {
  std::string lower = path;
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// Ascending by path with letter case ignored; `files` comes in byte order,
// and the stable sort keeps that order among paths equal but for case.
std::vector<std::string> script_hashes(const std::vector<DistFile>& files) {
  std::vector<std::reference_wrapper<const DistFile>> scripts;
  std::ranges::copy_if(files, std::back_inserter(scripts), is_script, &DistFile::path);
  std::ranges::stable_sort(scripts, {}, [](const DistFile& file) { return folded(file.path); });
  std::vector<std::string> hashes;
  for (const DistFile& script : scripts) hashes.push_back(script_hash(script.bytes));
  return hashes;
}

}  // namespace

TableLayout lay_out(const std::vector<DistFile>& files,
                    const std::vector<std::vector<std::uint8_t>>& streams) {
  TableLayout layout;
  for (std::size_t i = 0; i < files.size(); ++i) {
    layout.records.push_back({files[i].path, layout.blob.size(), streams[i].size()});
    layout.blob.insert(layout.blob.end(), streams[i].begin(), streams[i].end());
  }
  layout.script_hashes = script_hashes(files);
  return layout;
}

}  // namespace norvane::asset_table
