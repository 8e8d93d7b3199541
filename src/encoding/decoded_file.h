#pragma once
// The answer of "read_file_with_encoding".

#include <string>

namespace norvane::encoding {

struct DecodedFile {
  std::string content;   // the text, without the byte-order mark that decided it
  std::string encoding;  // the name of the encoding used
  float confidence;      // 1.0, 0.7 or 0.5
  // Whether the text lost something of the bytes: the decoder put U+FFFD in
  // place of what it could not read (or of U+0000), so writing the text back
  // would not give those bytes again.
  bool lossy = false;
  // The bytes' `content_digest`, set by the reader: what the file held when
  // it was read, against which a later check tells whether it changed.
  std::string digest;
};

// The text goes straight into the reply, with no JSON tree to copy it into.
// The confidence is a 32-bit float written as its shortest decimal (0.7, not
// 0.699999988079071); a whole number keeps its ".0".
std::string to_json(const DecodedFile& file);

}  // namespace norvane::encoding
