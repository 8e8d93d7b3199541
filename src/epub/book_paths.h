#pragma once
// Paths inside a book's archive: resolving a reference against the folder
// of the document that holds it, and comparing two paths.

#include <string>
#include <string_view>

namespace norvane::epub {

// The folder part of an archive path, with its trailing "/" ("" at the root).
std::string folder_of(std::string_view path);

// A relative reference from a document in `folder`, as an archive path:
// percent escapes decoded, "." and ".." components applied. A fragment
// stays in the last component. An absolute reference starts at the root.
std::string resolve_reference(std::string_view folder, std::string_view reference);

// Equal component by component: "/" and "\" both separate, empty components
// and "." components after the first do not count, ".." does, case counts.
bool same_path(std::string_view a, std::string_view b);

}  // namespace norvane::epub
