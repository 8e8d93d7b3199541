/*
 * Compresses buffers into complete Brotli streams at the highest quality and window size. The
 * batch version sorts input indices by size, largest first. Worker threads then pull indices from
 * a shared atomic counter, and each writes only its own slot of the result, so the answer stays in
 * input order.
 */
#include "brotli_compress.h"

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace norvane::asset_table {

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> plain) {
  // An upper bound for the output; `size` then goes in as the buffer's capacity and comes back as
  // the stream's actual length, which the resize trims to.
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size());
  std::vector<std::uint8_t> stream(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                             plain.size(), plain.data(), &size, stream.data())) {
    throw std::runtime_error("Brotli compression failed");
  }
  stream.resize(size);
  return stream;
}

std::vector<std::vector<std::uint8_t>> brotli_compress_all(
    const std::vector<std::span<const std::uint8_t>>& inputs) {
  // Largest first, so one big file does not start last and keep the build waiting.
  std::vector<std::size_t> order(inputs.size());
  std::iota(order.begin(), order.end(), 0);
  // Input sizes {3, 10, 7} give the order {1, 2, 0}.
  std::ranges::sort(order, std::greater{}, [&](std::size_t i) { return inputs[i].size(); });

  std::vector<std::vector<std::uint8_t>> streams(inputs.size());
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    // The post-increment hands out each position exactly once, so every input is compressed by one
    // worker and no two workers write the same slot.
    for (std::size_t n; (n = next++) < order.size();) streams[order[n]] = brotli_compress(inputs[order[n]]);
  };
  std::vector<std::future<void>> workers;
  // hardware_concurrency may report 0, so at least one worker is started.
  for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
    workers.push_back(std::async(std::launch::async, work));
  }
  for (std::future<void>& worker : workers) worker.get();  // passes a failure on
  return streams;
}

}  // namespace norvane::asset_table
