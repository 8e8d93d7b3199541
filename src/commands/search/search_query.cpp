/*
 * Decodes the search_files argument from JSON text into a SearchQuery. It accepts either an object
 * with named fields or a two-element array, and reports failures as text details. Parsing runs
 * without exceptions. from_object and from_array both read the query text before the root path, so
 * the first bad field decides the message.
 */
#include "commands/search/search_query.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "lib/command_args.h"

namespace norvane::search {
namespace {

using Json = nlohmann::json;

Result<std::string, std::string> text_of(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return fail(invalid_type_detail(value.dump(), "a string"));
}

// A null pointer stands for an absent key, and a JSON null counts as absent too; any other
// non-string value fails.
Result<std::optional<std::string>, std::string> optional_text_of(const Json* value) {
  if (!value || value->is_null()) return std::optional<std::string>();
  auto text = text_of(*value);
  if (!text) return fail(text.error());
  return std::optional<std::string>(std::move(text.value()));
}

// Reads an optional boolean member into `flag`; answers the failure, if any.
std::optional<std::string> read_flag(const Json& object, const char* key, bool& flag) {
  const auto found = object.find(key);
  // An absent or null flag leaves its target as it was.
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_boolean()) return invalid_type_detail(found->dump(), "a boolean");
  flag = found->get<bool>();
  return std::nullopt;
}

Result<SearchQuery, std::string> from_object(const Json& object) {
  const auto query = object.find("query");
  // Unlike root_path, the query has no null form: a null query reaches text_of and fails as a
  // wrong type.
  if (query == object.end()) return fail(std::string("missing field `query`"));
  SearchQuery decoded;
  auto text = text_of(*query);
  if (!text) return fail(text.error());
  decoded.query = std::move(text.value());
  const auto root = object.find("root_path");
  auto root_path = optional_text_of(root == object.end() ? nullptr : &*root);
  if (!root_path) return fail(root_path.error());
  decoded.root_path = std::move(root_path.value());
  // The flags are read in this order, and the first wrong one ends the decode. Example:
  // {"query":"x","regex":1} fails on regex.
  for (const auto& [key, flag] : {std::pair{"case_sensitive", &decoded.modes.case_sensitive},
                                  std::pair{"whole_word", &decoded.modes.whole_word}, std::pair{"regex", &decoded.modes.regex},
                                  std::pair{"tell_partial", &decoded.tell_partial}}) {
    if (auto failure = read_flag(object, key, *flag)) return fail(std::move(*failure));
  }
  return decoded;
}

Result<SearchQuery, std::string> from_array(const Json& array) {
  // The array form carries no flags and must be exactly [query, root_path]: ["x"] fails as too
  // short and ["x",null,true] as too long.
  if (array.size() < 2) return fail(fmt::format("invalid length {}, expected struct SearchQuery with 2 elements", array.size()));
  if (array.size() > 2) return fail(fmt::format("invalid length {}, expected fewer elements in array", array.size()));
  SearchQuery decoded;
  auto text = text_of(array[0]);
  if (!text) return fail(text.error());
  decoded.query = std::move(text.value());
  // A null second element gives no root.
  auto root_path = optional_text_of(&array[1]);
  if (!root_path) return fail(root_path.error());
  decoded.root_path = std::move(root_path.value());
  return decoded;
}

}  // namespace

Result<SearchQuery, std::string> decode_search_query(std::string_view json) {
  // With exceptions turned off, a parse failure yields a discarded value instead of throwing.
  const auto value = Json::parse(json, nullptr, false);
  if (value.is_discarded()) return fail(std::string("malformed JSON value"));
  if (value.is_object()) return from_object(value);
  if (value.is_array()) return from_array(value);
  // Any other JSON value, such as a number or a bare string, fails with the whole input as the
  // detail.
  return fail(invalid_type_detail(json, "struct SearchQuery"));
}

}  // namespace norvane::search
