#pragma once
// Clip notes: the Markdown text built from a clip, the file name derived
// from its title, and the saver shared by the clip endpoint and the
// "save_clip_as_file" command.

#include <string>
#include <string_view>

#include "lib/result.h"
#include "webclip/clip_error.h"

namespace norvane::webclip {

// "# {title}\n\n> Source: {url}\n\n{content}", the values exactly as given.
std::string build_clip_note(std::string_view title, std::string_view url, std::string_view content);

// The file-name stem of a title: characters that no file name may hold
// become "-", white space and then dots are trimmed from both ends, at most
// 100 characters are kept, and nothing left gives "untitled".
std::string clean_clip_title(std::string_view title);

// Writes the Markdown text as a new note named after the title in the
// folder (an empty folder text means the working folder) and answers its
// path. An existing file is never replaced: the note takes the next free
// name, "Title (2).md" and on. The text goes to a temporary file first and
// is then moved into place, so a reader never sees half a note.
Result<std::string, ClipError> save_clip_as_file(const std::string& title, const std::string& markdown, const std::string& folder);

}  // namespace norvane::webclip
