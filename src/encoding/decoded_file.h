#pragma once
// The answer of "read_file_with_encoding".

#include <string>

namespace norvane::fs {

struct DecodedFile {
  std::string content;   // the text, without the byte-order mark that decided it
  std::string encoding;  // the name of the encoding used
  float confidence;      // 1.0, 0.7 or 0.5
};

}  // namespace norvane::fs
