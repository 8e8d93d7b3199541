/*
 * Wraps a GLib SHA-256 checksum that the class owns and frees through its deleter. script_hash
 * digests a buffer and returns the quoted "'sha256-…'" form with the digest in Base64.
 */
#include "digest.h"

#include <glib.h>

namespace norvane::asset_table {

void Sha256::Free::operator()(GChecksum* checksum) const { g_checksum_free(checksum); }

Sha256::Sha256() : checksum_(g_checksum_new(G_CHECKSUM_SHA256)) {}

void Sha256::add(std::span<const std::uint8_t> bytes) {
  g_checksum_update(checksum_.get(), bytes.data(), static_cast<gssize>(bytes.size()));
}

void Sha256::add(std::string_view text) {
  add({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::array<std::uint8_t, 32> Sha256::digest() {
  std::array<std::uint8_t, 32> digest;
  // Goes in as the buffer's capacity and comes back as the bytes written; 32 fits a SHA-256
  // digest.
  gsize length = digest.size();
  g_checksum_get_digest(checksum_.get(), digest.data(), &length);
  return digest;
}

std::string Sha256::hex() { return g_checksum_get_string(checksum_.get()); }

std::string script_hash(std::span<const std::uint8_t> plain) {
  Sha256 sha256;
  sha256.add(plain);
  const std::array<std::uint8_t, 32> digest = sha256.digest();
  // GLib allocates the encoded text, so it is copied into `hash` before g_free releases it.
  gchar* base64 = g_base64_encode(digest.data(), digest.size());
  std::string hash = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return hash;
}

}  // namespace norvane::asset_table
