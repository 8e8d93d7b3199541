#include "search/folder_replace.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "files/held_file.h"
#include "files/path_text.h"
#include "lib/utf8.h"
#include "search/folder_walk.h"
#include "search/search_folder.h"
#include "search/text_replace.h"

namespace norvane::search {
namespace {

// A file the walk found holding matches, and the file it was when read.
struct FileToReplace {
  FoundFile found;
  files::FileIdentity identity;
};

void add_failure(ReplaceOutcome& outcome, const std::string& path, const files::FsError& error) {
  outcome.failures.emplace_back(utf8::to_lossy(path), error.display());
}

// Replaces in one held file's text and, at the Write step, puts the new text
// in its place.
void replace_text_of(const files::HeldFile& file, const std::string& path, const LineMatcher& matcher, const ReplaceRequest& request,
                     ReplaceStep step, ReplaceOutcome& outcome) {
  auto text = file.read();
  if (!text) return add_failure(outcome, path, text.error());
  if (!utf8::is_valid(text.value())) return;
  auto replaced = replace_in_text(text.value(), matcher, request.replacement);
  if (replaced.empty_match) outcome.empty_match = true;
  if (replaced.empty_match || replaced.text == text.value()) return;
  if (step == ReplaceStep::Write) {
    if (auto written = file.replace(replaced.text); !written) return add_failure(outcome, path, written.error());
  }
  outcome.files += 1;
  outcome.matches += replaced.count;
}

// Where a found file is replaced: the folder the walk found it in, or, for
// a link, the folder of the file it names.
struct Place {
  std::string folder;
  std::string name;
  files::FileIdentity folder_identity;
};

// A link's place is taken only in a folder the walk entered itself: a link
// into a folder the search does not enter is left alone, like a link out of
// the searched folder.
std::optional<Place> place_of(const FoundFile& found, const FolderWalk& walk) {
  if (!found.through_link) return Place{found.path.substr(0, found.name_at), found.path.substr(found.name_at), found.folder};
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(found.path.c_str(), nullptr), &::free);
  if (!real) return std::nullopt;
  const std::string target(real.get());
  Place place{files::parent_of(target), target.substr(target.rfind('/') + 1), {}};
  struct stat folder;
  if (::stat(place.folder.c_str(), &folder) != 0 || !walk.entered(files::identity_of(folder))) return std::nullopt;
  place.folder_identity = files::identity_of(folder);
  return place;
}

// Holds the file again in its place, which must still be the folder it was,
// holding the file that was read while gathering.
Result<files::HeldFile, files::FsError> hold(const Place& place, files::FileIdentity read) {
  auto held = files::HeldFile::open_in(place.folder, place.name, place.folder_identity);
  if (held && held.value().identity() != read) return fail(files::changed_meanwhile());
  return held;
}

// The file the walk finds at `path`, if it comes to one.
std::optional<FoundFile> walk_to(FolderWalk& walk, const std::string& path) {
  while (auto file = walk.next()) {
    if (file->path == path) return file;
  }
  return std::nullopt;
}

Result<LineMatcher, SearchError> matcher_for(const ReplaceRequest& request, ReplaceOutcome& outcome) {
  auto matcher = LineMatcher::build(request.query, request.modes);
  if (matcher && matcher.value().matches_empty_text()) outcome.empty_match = true;
  return matcher;
}

}  // namespace

// The files are gathered before any is written: a write puts a new file in
// the old one's place, so a path reached later would no longer lead to the
// same device and inode. Each is then held again through its folder and
// written only while it is still the file that was read.
Result<ReplaceOutcome, SearchError> replace_in_folder(const ReplaceRequest& request, const std::optional<std::string>& root,
                                                      ReplaceStep step) {
  ReplaceOutcome outcome;
  auto matcher = matcher_for(request, outcome);
  if (!matcher) return fail(matcher.error());
  if (outcome.empty_match) return outcome;
  auto walk = FolderWalk::start(root.value_or(kDefaultRoot));
  if (!walk) return outcome;
  std::set<files::FileIdentity> seen;
  std::vector<FileToReplace> files;
  std::string buffer;
  files::FileIdentity identity;
  while (auto file = walk->next()) {
    const auto read = read_found_file(*file, buffer, &identity);
    // A file over the size limit is named once, however many paths reach it;
    // other files that cannot be read are passed by, as the search passes them.
    const bool too_large = !read && read.error().kind == files::FsError::Kind::TooLarge;
    if ((!read && !too_large) || !seen.insert(identity).second) continue;
    if (too_large) add_failure(outcome, file->path, read.error());
    else if (utf8::is_valid(buffer) && matcher.value().match(buffer).count > 0) files.push_back({std::move(*file), identity});
  }
  for (const auto& file : files) {
    const auto place = place_of(file.found, *walk);
    if (!place) continue;
    auto held = hold(*place, file.identity);
    if (!held) {
      add_failure(outcome, file.found.path, held.error());
      continue;
    }
    replace_text_of(held.value(), file.found.path, matcher.value(), request, step, outcome);
  }
  return outcome;
}

// The file is reached the way the folder's walk reaches it and held in the
// folder the walk entered: a folder on its path swapped for a link, or the
// file swapped for a link, leads the write no more elsewhere than a replace
// in the whole folder.
Result<ReplaceOutcome, SearchError> replace_in_file(const ReplaceRequest& request, const std::optional<std::string>& root,
                                                    const std::string& path, ReplaceStep step) {
  ReplaceOutcome outcome;
  auto matcher = matcher_for(request, outcome);
  if (!matcher) return fail(matcher.error());
  if (outcome.empty_match) return outcome;
  auto walk = FolderWalk::start(root.value_or(kDefaultRoot));
  const auto found = walk ? walk_to(*walk, path) : std::nullopt;
  const auto place = found ? place_of(*found, *walk) : std::nullopt;
  if (!place) {
    add_failure(outcome, path, files::FsError::io("Not found in the searched folder: " + path));
    return outcome;
  }
  auto held = files::HeldFile::open_in(place->folder, place->name, place->folder_identity);
  if (!held) {
    add_failure(outcome, path, held.error());
    return outcome;
  }
  replace_text_of(held.value(), path, matcher.value(), request, step, outcome);
  return outcome;
}

}  // namespace norvane::search
