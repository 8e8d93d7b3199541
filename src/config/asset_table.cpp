/*
 * Looks up stored files by binary search over their sorted paths and Brotli-decompresses the
 * matching stream in fixed-size blocks on every request. The script-hash lookup ignores its key
 * and always answers the bundle's single list.
 */
#include "config/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace norvane::config {
namespace {

// Input is fed and output drained in blocks of this size, so a request never
// needs more working memory than the file it answers.
constexpr std::size_t kChunk = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// Input is handed to the decoder only when it reports needing more. When it needs more output, the
// loop runs again on the remaining input and drains another block. Reserving the compressed size
// is only a lower guess at the plain size.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream) {
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  std::vector<std::uint8_t> plain;
  plain.reserve(stream.size());
  std::array<std::uint8_t, kChunk> block;
  std::size_t fed = 0;
  std::size_t available_in = 0;
  const std::uint8_t* next_in = stream.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  while (result != BROTLI_DECODER_RESULT_SUCCESS) {
    if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      if (fed == stream.size()) return std::nullopt;  // the stream ends early
      next_in = stream.data() + fed;
      available_in = std::min(kChunk, stream.size() - fed);
      fed += available_in;
    }
    std::size_t available_out = block.size();
    std::uint8_t* next_out = block.data();
    result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    // Output written before an error is appended too, but the error check at the top of the next
    // pass then discards the whole result.
    plain.insert(plain.end(), block.data(), next_out);
  }
  return plain;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetBundle::get(std::string_view key) const {
  // lower_bound finds the first path not below the key, so the equality test is what rejects a
  // near miss.
  const auto found = std::ranges::lower_bound(records_, key, {}, &AssetRecord::path);
  if (found == records_.end() || found->path != key) return std::nullopt;
  return decompress(found->compressed);
}

std::span<const std::string_view> AssetBundle::script_hashes(std::string_view) const {
  return script_hashes_;
}

}  // namespace norvane::config
