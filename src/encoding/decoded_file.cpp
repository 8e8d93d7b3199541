/*
 * Writes a DecodedFile as one JSON object, appending each field to a single string reserved up
 * front from the quoted size of the content and the sizes of the other strings.
 */
#include "encoding/decoded_file.h"

#include <charconv>
#include <cstdlib>

#include "lib/reply.h"

namespace norvane::encoding {

std::string to_json(const DecodedFile& file) {
  char digits[32];
  const std::string_view confidence(digits, std::to_chars(digits, digits + sizeof digits, file.confidence).ptr);
  std::string out;
  out.reserve(json_text::quoted_size(file.content) + file.encoding.size() + file.digest.size() + 96);
  out += R"({"content":)";
  json_text::append_string(out, file.content);
  out += R"(,"encoding":)";
  json_text::append_string(out, file.encoding);
  out += R"(,"confidence":)";
  out += confidence;
  // 1.0f prints as "1" and becomes "1.0"; 0.7f prints as "0.7", and a form with an exponent stays
  // as it is.
  if (confidence.find_first_of(".e") == std::string_view::npos) out += ".0";
  out += R"(,"lossy":)";
  out += norvane::to_json(file.lossy);
  out += R"(,"digest":)";
  json_text::append_string(out, file.digest);
  out += '}';
  return out;
}

}  // namespace norvane::encoding
