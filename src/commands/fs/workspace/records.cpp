/*
 * Serializes the workspace records into JSON text by appending straight into one string. Each
 * record type has an append overload that writes its fields in a fixed key order, and array_of
 * sizes the buffer from text_size before joining the records with commas. The to_json overloads
 * wrap array_of for each list, and the tree form adds the skipped count beside its entries.
 */
#include "commands/fs/workspace/records.h"

#include "lib/json_text.h"

namespace norvane::fs {
namespace {

// The key is appended raw, so it must be a literal that needs no escaping; only the value passes
// through json_text::append_string.
void append_field(std::string& out, std::string_view key, std::string_view text) {
  out += '"';
  out += key;
  out += "\":";
  json_text::append_string(out, text);
}

void append_field(std::string& out, std::string_view key, bool flag) {
  out += '"';
  out += key;
  out += "\":";
  // Booleans are written as the bare JSON literals, never quoted.
  out += flag ? "true" : "false";
}

// Written by hand rather than through a JSON tree: a recursive listing can
// hold hundreds of thousands of entries.
void append(std::string& out, const DirectoryEntry& entry) {
  out += '{';
  append_field(out, "is_dir", entry.is_dir);
  out += ',';
  append_field(out, "is_file", entry.is_file);
  out += ',';
  append_field(out, "name", entry.name);
  out += ',';
  append_field(out, "path", entry.path);
  out += '}';
}

void append(std::string& out, const DriveInfo& drive) {
  out += '{';
  append_field(out, "name", drive.name);
  out += ',';
  append_field(out, "path", drive.path);
  out += ',';
  append_field(out, "drive_type", drive.drive_type);
  out += '}';
}

void append(std::string& out, const UserFolder& folder) {
  out += '{';
  append_field(out, "name", folder.name);
  out += ',';
  append_field(out, "path", folder.path);
  out += ',';
  append_field(out, "folder_type", folder.folder_type);
  out += '}';
}

// Only the texts vary in length from record to record; kRecordFrame covers the fixed keys and
// punctuation. The reserve is only a hint, and if a record writes more, the string grows as usual.
size_t text_size(const DirectoryEntry& entry) { return entry.name.size() + entry.path.size(); }
size_t text_size(const DriveInfo& drive) { return drive.name.size() + drive.path.size() + drive.drive_type.size(); }
size_t text_size(const UserFolder& folder) { return folder.name.size() + folder.path.size() + folder.folder_type.size(); }

template <typename Record>
std::string array_of(const std::vector<Record>& records) {
  // Room for the keys and punctuation of each record besides its texts, so
  // that a large listing is written without growing the buffer again.
  constexpr size_t kRecordFrame = 64;
  // The 2 is for the enclosing brackets. Example: two entries named "a" and "b" with paths "/a"
  // and "/b" reserve 2 + (1+2+64)*2 = 136 bytes.
  size_t size = 2;
  for (const auto& record : records) size += text_size(record) + kRecordFrame;
  std::string out;
  out.reserve(size);
  out += '[';
  for (const auto& record : records) {
    // Right after '[' the size is 1, so a comma goes before every record but the first, and an
    // empty list yields "[]".
    if (out.size() > 1) out += ',';
    append(out, record);
  }
  out += ']';
  return out;
}

}  // namespace

std::string to_json(const std::vector<DriveInfo>& drives) { return array_of(drives); }
std::string to_json(const std::vector<UserFolder>& folders) { return array_of(folders); }
std::string to_json(const std::vector<DirectoryEntry>& entries) { return array_of(entries); }

std::string to_json(const TreeListing& tree) {
  // Example: an empty tree gives {"entries":[],"skipped":0}.
  return "{\"entries\":" + array_of(tree.entries) + ",\"skipped\":" + std::to_string(tree.skipped) + "}";
}

}  // namespace norvane::fs
