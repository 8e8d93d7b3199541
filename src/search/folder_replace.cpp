#include "search/folder_replace.h"

#include <set>

#include "files/file_io.h"
#include "lib/utf8.h"
#include "search/folder_walk.h"
#include "search/search_folder.h"
#include "search/text_replace.h"

namespace norvane::search {
namespace {

// Replaces in one file's text and, at the Write step, writes it back.
void replace_text_of(const std::string& path, std::string_view text, const LineMatcher& matcher, const ReplaceRequest& request,
                     ReplaceStep step, ReplaceOutcome& outcome) {
  if (!utf8::is_valid(text)) return;
  auto replaced = replace_in_text(text, matcher, request.replacement);
  if (replaced.empty_match) outcome.empty_match = true;
  if (replaced.empty_match || replaced.text == text) return;
  if (step == ReplaceStep::Write) {
    if (auto written = fs::replace_file(path, replaced.text); !written) {
      outcome.failures.emplace_back(utf8::to_lossy(path), written.error().display());
      return;
    }
  }
  outcome.files += 1;
  outcome.matches += replaced.count;
}

Result<LineMatcher, SearchError> matcher_for(const ReplaceRequest& request, ReplaceOutcome& outcome) {
  auto matcher = LineMatcher::build(request.query, request.modes);
  if (matcher && matcher.value().matches_empty_text()) outcome.empty_match = true;
  return matcher;
}

}  // namespace

// The files are gathered before any is written: a write puts a new file in
// the old one's place, so a path reached later would no longer lead to the
// same device and inode.
Result<ReplaceOutcome, SearchError> replace_in_folder(const ReplaceRequest& request, const std::optional<std::string>& root,
                                                      ReplaceStep step) {
  ReplaceOutcome outcome;
  auto matcher = matcher_for(request, outcome);
  if (!matcher) return fail(matcher.error());
  if (outcome.empty_match) return outcome;
  auto walk = FolderWalk::start(root.value_or(kDefaultRoot));
  if (!walk) return outcome;
  std::set<std::pair<dev_t, ino_t>> seen;
  std::vector<FoundFile> files;
  std::string buffer;
  std::pair<dev_t, ino_t> identity;
  while (auto file = walk->next()) {
    if (!read_found_file(*file, buffer, &identity) || !seen.insert(identity).second) continue;
    if (utf8::is_valid(buffer) && matcher.value().match(buffer).count > 0) files.push_back(std::move(*file));
  }
  for (const auto& file : files) {
    if (read_found_file(file, buffer)) replace_text_of(file.path, buffer, matcher.value(), request, step, outcome);
  }
  return outcome;
}

Result<ReplaceOutcome, SearchError> replace_in_file(const ReplaceRequest& request, const std::string& path, ReplaceStep step) {
  ReplaceOutcome outcome;
  auto matcher = matcher_for(request, outcome);
  if (!matcher) return fail(matcher.error());
  if (outcome.empty_match) return outcome;
  auto text = fs::read_whole_file(path);
  if (!text) {
    outcome.failures.emplace_back(utf8::to_lossy(path), text.error().display());
    return outcome;
  }
  replace_text_of(path, text.value(), matcher.value(), request, step, outcome);
  return outcome;
}

}  // namespace norvane::search
