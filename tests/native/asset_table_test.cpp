/*
 * Exercises the asset table from both ends. AssetBundle answers a key's plain bytes by
 * decompressing its stored Brotli stream. The generator compresses dist files, lays them out in
 * one blob with offsets and lengths, hashes the scripts and writes source that records a digest. A
 * corrupt or truncated stream must look like a missing key, and records() hands back the stored
 * streams untouched. The generator tests feed a layout straight back into an AssetBundle, so the
 * two halves are checked against each other.
 */
#include "config/asset_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "asset-table/dist_files.h"
#include "asset-table/table_layout.h"
#include "asset-table/table_source.h"
#include "asset_bundle_fixture.h"

namespace norvane::testing {
namespace {

using config::AssetBundle;

// Bytes that barely compress, so their stream spans several 4096-byte blocks.
std::string noise(std::size_t size) {
  std::string bytes(size, '\0');
  // A fixed seed makes the same bytes on every run, so a failure repeats.
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    // Only the top byte of each state is kept, since the low bits of this kind of generator repeat
    // after short periods.
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Converting to a string makes a failed comparison print readable bytes; nullopt passes straight
// through.
std::optional<std::string> get_text(const AssetBundle& bundle, std::string_view key) {
  const auto bytes = bundle.get(key);
  if (!bytes) return std::nullopt;
  return as_text(*bytes);
}

// "/empty.txt" checks that an empty file decodes to an empty string rather than to no answer.
const TestBundle::Files kFiles = {
    {"/index.html", "<!doctype html><p>home</p>"},
    {"/assets/app.js", "export const app = 1;\n"},
    {"/empty.txt", ""},
    {"/noise.bin", noise(20000)},
    {"/long.txt", std::string(100000, 'a') + "end"},  // a tiny stream, many output blocks
};

TEST(AssetBundle, GetAnswersThePlainBytesStoredUnderExactlyThatKey) {
  const TestBundle fixture = TestBundle::of_files(kFiles);
  const AssetBundle bundle = fixture.bundle();
  for (const auto& [path, plain] : kFiles) EXPECT_EQ(get_text(bundle, path), plain) << path;
  // get does no reduction of its own: a different case, a missing or extra slash, a trailing
  // space, "/" and "" all miss.
  for (const char* key : {"/INDEX.html", "index.html", "/index.htm", "/index.html/",
                          "/assets/APP.js", "/assets/app.js ", "/", ""}) {
    EXPECT_EQ(bundle.get(key), std::nullopt) << key;
  }
}

TEST(AssetBundle, DecompressesAgainOnEveryCall) {
  const TestBundle fixture = TestBundle::of_files(kFiles);
  const AssetBundle bundle = fixture.bundle();
  const auto first = bundle.get("/noise.bin");
  const auto second = bundle.get("/noise.bin");
  ASSERT_TRUE(first && second);
  // Equal answers from two calls show that a decode leaves nothing behind that changes the next
  // one.
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(as_text(*second), kFiles.at("/noise.bin"));
}

TEST(AssetBundle, CorruptOrTruncatedStreamIsAnsweredLikeAMissingFile) {
  const std::string small = brotli("a small file");
  const std::string large = brotli(noise(20000));
  // Zero bytes, half of a multi-block stream and a stream short only its last byte are each
  // rejected, while the whole stream beside them still decodes.
  const TestBundle fixture({
      {"/garbage", "not a brotli stream"},
      {"/empty", ""},
      {"/cut-in-half", large.substr(0, large.size() / 2)},
      {"/last-byte-missing", small.substr(0, small.size() - 1)},
      {"/whole", small},
  });
  const AssetBundle bundle = fixture.bundle();
  for (const char* key : {"/garbage", "/empty", "/cut-in-half", "/last-byte-missing"}) {
    EXPECT_EQ(bundle.get(key), std::nullopt) << key;
  }
  EXPECT_EQ(get_text(bundle, "/whole"), "a small file");
}

TEST(AssetBundle, RecordsYieldPathsAndStoredStreamsWithoutDecoding) {
  const TestBundle::Files streams = {
      {"/a.js", brotli("a")}, {"/b/c.css", "corrupt"}, {"/index.html", brotli("page")}};
  const TestBundle fixture(streams);
  std::vector<std::pair<std::string, std::string>> seen;
  for (const config::AssetRecord& record : fixture.bundle().records()) {
    seen.emplace_back(record.path, as_text(record.compressed));
  }
  // Records come back in path order with the bytes exactly as stored, so "corrupt" appears
  // unchanged.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>(streams.begin(), streams.end())));
}

TEST(AssetBundle, ScriptHashesAreTheTablesWhateverThePage) {
  const std::vector<std::string> hashes = {"'sha256-one'", "'sha256-two'"};
  const TestBundle fixture({{"/index.html", brotli("page")}}, hashes);
  const AssetBundle bundle = fixture.bundle();
  // The same list comes back for a known page, an unknown one and the empty path.
  for (const char* page : {"/index.html", "/other.html", ""}) {
    const auto answered = bundle.script_hashes(page);
    EXPECT_EQ(std::vector<std::string>(answered.begin(), answered.end()), hashes) << page;
  }
}

std::vector<asset_table::DistFile> dist(const TestBundle::Files& files) {
  std::vector<asset_table::DistFile> out;
  for (const auto& [path, bytes] : files) {
    const auto view = as_bytes(bytes);
    out.push_back({path, {view.begin(), view.end()}});
  }
  return out;
}

asset_table::TableLayout lay_out(const std::vector<asset_table::DistFile>& files) {
  std::vector<std::span<const std::uint8_t>> plain;
  for (const auto& file : files) plain.emplace_back(file.bytes);
  // The plain spans borrow each DistFile's bytes and are compressed in file order, the order
  // lay_out receives both lists in.
  return asset_table::lay_out(files, asset_table::brotli_compress_all(plain));
}

TEST(AssetTableGenerator, LaysOutABlobTheBundleDecodes) {
  const auto files = dist(kFiles);
  const asset_table::TableLayout layout = lay_out(files);
  std::vector<config::AssetRecord> records;
  for (const auto& entry : layout.records) {
    // Each record is a view into layout.blob, which must stay alive as long as the bundle reads
    // from it.
    records.push_back({entry.path, std::span(layout.blob).subspan(entry.offset, entry.length)});
  }
  const AssetBundle bundle(records, {});
  ASSERT_EQ(records.size(), kFiles.size());
  for (const auto& [path, plain] : kFiles) EXPECT_EQ(get_text(bundle, path), plain) << path;
}

TEST(AssetTableGenerator, HashesEveryScriptInPathOrderIgnoringCase) {
  // SHA-256 of "abc" and of nothing, in standard Base64.
  const std::string abc = "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='";
  const std::string empty = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";
  const auto files = dist({{"/B.js", "abc"},
                           {"/a.mjs", "abc"},
                           {"/assets/Z.js", ""},
                           {"/assets/x.css", "abc"},
                           {"/d.js", ""},
                           {"/index.html", "abc"}});
  const std::vector<std::string> hashes = lay_out(files).script_hashes;
  // The .css and .html files get no hash, and the rest sort by path without regard to case, which
  // puts "/B.js" after "/assets/Z.js".
  EXPECT_EQ(hashes, (std::vector<std::string>{abc, empty, abc, empty}));  // a, assets/Z, B, d
  // 53 characters: two quotes, "sha256-" and 44 Base64 characters for a 32-byte digest with
  // padding.
  for (const std::string& hash : hashes) EXPECT_EQ(hash.size(), 53u) << hash;
}

TEST(AssetTableGenerator, SourceRecordsTheDigestOfItsInput) {
  const auto layout = lay_out(dist({{"/index.html", "page"}}));
  const std::string source = asset_table::table_source(layout, "/tmp/blob.bin", "0123abcd");
  // The digest passed to table_source is read back out of the generated text; source without one
  // answers nullopt.
  EXPECT_EQ(asset_table::recorded_digest(source), "0123abcd");
  EXPECT_EQ(asset_table::recorded_digest("int main() {}\n"), std::nullopt);
}

}  // namespace
}  // namespace norvane::testing
