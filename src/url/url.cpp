/*
 * Parses URL text, alone or against a base URL, into a Url's scheme, userinfo, host, port, path,
 * query and fragment, and prints it back. parse builds a Parser, which cleans the input once and
 * then runs a state machine one byte at a time. Each state handler reads the current byte, appends
 * it to the shared buffer_ or to url_, and picks the next state; it steps the pointer back when
 * the next state must see the same byte. A handler that returns false ends parsing with no URL.
 * Url::path and Url::href serialize the parsed parts.
 */
#include "url/url.h"

#include <cstddef>
#include <utility>

#include "lib/ascii.h"
#include "lib/utf8.h"
#include "url/host.h"
#include "url/percent_encode.h"

namespace norvane::url {
namespace {

// c() returns this when the pointer is outside the input, so a step at the end lets a state act on
// the end itself.
constexpr int kEof = -1;

// A port equal to default_port is dropped; file has none, so no port is ever dropped for it.
struct SpecialScheme {
  std::string_view name;
  std::optional<uint16_t> default_port;
};

constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

const SpecialScheme* special_scheme(std::string_view scheme) {
  for (const auto& special : kSpecialSchemes) {
    if (special.name == scheme) return &special;
  }
  return nullptr;
}

char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && ascii::is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// "c:", "c|", "c:/x" or "c:?x" at the start of what is left of the input.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  // "c:x" does not start with a drive letter; the letter must be followed by the end or by "/",
  // "\", "?" or "#".
  return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

// Only `a` is lowered, so `b` must be given in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// The space and every byte below it.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Leading and trailing C0 controls and spaces go, and every tab and
// newline anywhere; outside bytes that are not UTF-8 become U+FFFD.
std::string clean_input(std::string_view raw) {
  while (!raw.empty() && is_c0_or_space(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && is_c0_or_space(raw.back())) raw.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(raw.size());
  for (const char c : raw) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  return utf8::is_valid(cleaned) ? cleaned : utf8::to_lossy(cleaned);
}

}  // namespace

// The basic URL parser's state machine. The input is walked byte by byte:
// every decision looks at ASCII only, and the bytes of other code points
// are copied or percent-encoded whole.
class Parser {
 public:
  // The base is not owned and must outlive run.
  Parser(std::string_view input, const Url* base) : input_(clean_input(input)), base_(base) {}

  std::optional<Url> run() {
    for (pointer_ = 0;; ++pointer_) {
      if (!step()) return std::nullopt;
      // Parsing stops after the first step at or past the end, unless that step moved the pointer
      // back with reprocess, in which case the end is stepped again.
      if (pointer_ >= size()) return std::move(url_);
    }
  }

 private:
  enum class State {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
  };

  ptrdiff_t size() const { return static_cast<ptrdiff_t>(input_.size()); }
  int c() const {
    return pointer_ >= 0 && pointer_ < size() ? static_cast<unsigned char>(input_[pointer_]) : kEof;
  }
  // remaining starts after the current byte; rest starts at it.
  std::string_view remaining() const {
    return pointer_ + 1 < size() ? std::string_view(input_).substr(pointer_ + 1) : std::string_view();
  }
  std::string_view rest() const {
    return pointer_ < size() ? std::string_view(input_).substr(pointer_) : std::string_view();
  }
  // Follows url_.scheme_ as it changes, so a handler that copies the base's scheme must do so
  // before asking.
  bool special() const { return special_scheme(url_.scheme_) != nullptr; }
  bool is_slash() const { return c() == '/' || (special() && c() == '\\'); }
  bool ends_authority() const {
    return c() == kEof || c() == '/' || c() == '?' || c() == '#' || (special() && c() == '\\');
  }
  // The run loop's increment brings the pointer back to the same byte, now read in the new state.
  void reprocess(State next) {
    state_ = next;
    --pointer_;
  }

  bool step() {
    switch (state_) {
      case State::kSchemeStart: return scheme_start();
      case State::kScheme: return scheme();
      case State::kNoScheme: return no_scheme();
      case State::kSpecialRelativeOrAuthority: return special_relative_or_authority();
      case State::kPathOrAuthority: return path_or_authority();
      case State::kRelative: return relative();
      case State::kRelativeSlash: return relative_slash();
      case State::kSpecialAuthoritySlashes: return special_authority_slashes();
      case State::kSpecialAuthorityIgnoreSlashes: return special_authority_ignore_slashes();
      case State::kAuthority: return authority();
      case State::kHost: return host();
      case State::kPort: return port();
      case State::kFile: return file();
      case State::kFileSlash: return file_slash();
      case State::kFileHost: return file_host();
      case State::kPathStart: return path_start();
      case State::kPath: return path();
      case State::kOpaquePath: return opaque_path();
      case State::kQuery: return query();
      case State::kFragment: return fragment();
    }
    return false;
  }

  bool scheme_start() {
    if (ascii::is_alpha(c())) {
      buffer_ += lower(c());
      state_ = State::kScheme;
    } else {
      reprocess(State::kNoScheme);
    }
    return true;
  }

  bool scheme() {
    if (ascii::is_alpha(c()) || ascii::is_digit(c()) || c() == '+' || c() == '-' || c() == '.') {
      buffer_ += lower(c());
      return true;
    }
    if (c() != ':') {
      // Not a scheme after all: read the whole input again as relative.
      buffer_.clear();
      state_ = State::kNoScheme;
      // With the increment in run this restarts at byte 0: "ab/c" reads "ab" as a scheme, meets
      // the "/" and starts over as a relative reference.
      pointer_ = -1;
      return true;
    }
    // special() reads url_.scheme_, so the scheme is stored before the branches below.
    url_.scheme_ = std::move(buffer_);
    buffer_.clear();
    if (url_.scheme_ == "file") {
      state_ = State::kFile;
    } else if (special() && base_ != nullptr && base_->scheme_ == url_.scheme_) {
      state_ = State::kSpecialRelativeOrAuthority;
    } else if (special()) {
      state_ = State::kSpecialAuthoritySlashes;
    } else if (remaining().starts_with('/')) {
      state_ = State::kPathOrAuthority;
      ++pointer_;
    } else {
      // The opaque path starts empty, so opaque_path can append to it.
      url_.opaque_path_.emplace();
      state_ = State::kOpaquePath;
    }
    return true;
  }

  bool no_scheme() {
    // Without a base nothing relative can be resolved; against a base with an opaque path, such as
    // "data:x", only a fragment like "#y" is allowed.
    if (base_ == nullptr || (base_->opaque_path_ && c() != '#')) return false;
    if (base_->opaque_path_) {
      url_.scheme_ = base_->scheme_;
      url_.opaque_path_ = base_->opaque_path_;
      url_.query_ = base_->query_;
      url_.fragment_.emplace();
      state_ = State::kFragment;
    } else {
      reprocess(base_->scheme_ == "file" ? State::kFile : State::kRelative);
    }
    return true;
  }

  bool special_relative_or_authority() {
    if (c() == '/' && remaining().starts_with('/')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      reprocess(State::kRelative);
    }
    return true;
  }

  bool path_or_authority() {
    if (c() == '/') {
      state_ = State::kAuthority;
    } else {
      reprocess(State::kPath);
    }
    return true;
  }

  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }

  bool relative() {
    // Set before is_slash, whose backslash rule depends on whether the scheme is special.
    url_.scheme_ = base_->scheme_;
    if (is_slash()) {
      state_ = State::kRelativeSlash;
      return true;
    }
    copy_authority_from_base();
    url_.path_segments_ = base_->path_segments_;
    url_.query_ = base_->query_;
    if (c() == '?') {
      url_.query_.emplace();
      state_ = State::kQuery;
    } else if (c() == '#') {
      url_.fragment_.emplace();
      state_ = State::kFragment;
    } else if (c() != kEof) {
      url_.query_.reset();
      shorten_path();
      reprocess(State::kPath);
    }
    return true;
  }

  bool relative_slash() {
    if (special() && (c() == '/' || c() == '\\')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
    } else if (c() == '/') {
      state_ = State::kAuthority;
    } else {
      copy_authority_from_base();
      reprocess(State::kPath);
    }
    return true;
  }

  bool special_authority_slashes() {
    if (c() == '/' && remaining().starts_with('/')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      reprocess(State::kSpecialAuthorityIgnoreSlashes);
    }
    return true;
  }

  bool special_authority_ignore_slashes() {
    if (c() != '/' && c() != '\\') reprocess(State::kAuthority);
    return true;
  }

  bool authority() {
    if (c() == '@') {
      // A second "@" means the first belonged to the userinfo, so it is put back, encoded, before
      // the text read since: "a@b@h" gives the username "a%40b" and the host "h". "%" is not in
      // the userinfo set, so the escape survives.
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      take_userinfo();
      return true;
    }
    if (!ends_authority()) {
      buffer_ += static_cast<char>(c());
      return true;
    }
    if (at_sign_seen_ && buffer_.empty()) return false;
    // What followed the last "@" was the host: read it again as such.
    pointer_ -= static_cast<ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = State::kHost;
    return true;
  }

  // The buffer read so far is "user:password" (an earlier "@" already
  // folded into it as "%40").
  void take_userinfo() {
    for (const char byte : buffer_) {
      // Only the first ":" splits the userinfo. The flag persists across "@"s, so "a:b@c@h" gives
      // the password "b%40c", and any later colon is encoded.
      if (byte == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      append_encoded(password_token_seen_ ? url_.password_ : url_.username_, static_cast<unsigned char>(byte),
                     EncodeSet::kUserinfo);
    }
    buffer_.clear();
  }

  bool host() {
    // Colons inside "[...]" belong to an IPv6 address and do not start a port.
    if (c() == ':' && !inside_brackets_) {
      if (buffer_.empty()) return false;
      if (!take_host()) return false;
      state_ = State::kPort;
      return true;
    }
    if (ends_authority()) {
      // Stepped back so that path_start sees the terminator itself.
      --pointer_;
      if (special() && buffer_.empty()) return false;
      if (!take_host()) return false;
      state_ = State::kPathStart;
      return true;
    }
    if (c() == '[') inside_brackets_ = true;
    if (c() == ']') inside_brackets_ = false;
    buffer_ += static_cast<char>(c());
    return true;
  }

  bool take_host() {
    auto parsed = parse_host(buffer_, !special());
    if (!parsed) return false;
    url_.host_ = std::move(parsed);
    buffer_.clear();
    return true;
  }

  bool port() {
    if (ascii::is_digit(c())) {
      buffer_ += static_cast<char>(c());
      return true;
    }
    if (!ends_authority()) return false;
    if (!buffer_.empty()) {
      uint32_t value = 0;
      for (const char digit : buffer_) {
        value = value * 10 + static_cast<uint32_t>(digit - '0');
        // Checked after each digit, so a long run of digits cannot overflow: "65536" fails at its
        // last digit.
        if (value > 65535) return false;
      }
      const auto default_port =
          special_scheme(url_.scheme_) ? special_scheme(url_.scheme_)->default_port : std::nullopt;
      if (default_port == value) {
        url_.port_.reset();
      } else {
        url_.port_ = static_cast<uint16_t>(value);
      }
      buffer_.clear();
    }
    reprocess(State::kPathStart);
    return true;
  }

  bool file() {
    url_.scheme_ = "file";
    // A file URL always has a host: the empty string, unless one is read or copied from the base.
    url_.host_.emplace();
    if (c() == '/' || c() == '\\') {
      state_ = State::kFileSlash;
      return true;
    }
    if (base_ == nullptr || base_->scheme_ != "file") {
      reprocess(State::kPath);
      return true;
    }
    url_.host_ = base_->host_;
    url_.path_segments_ = base_->path_segments_;
    url_.query_ = base_->query_;
    if (c() == '?') {
      url_.query_.emplace();
      state_ = State::kQuery;
    } else if (c() == '#') {
      url_.fragment_.emplace();
      state_ = State::kFragment;
    } else if (c() != kEof) {
      url_.query_.reset();
      // A relative reference that starts with a drive letter, such as "c:/x", replaces the base
      // path instead of resolving against it.
      if (!starts_with_windows_drive_letter(rest())) {
        shorten_path();
      } else {
        url_.path_segments_.clear();
      }
      reprocess(State::kPath);
    }
    return true;
  }

  bool file_slash() {
    if (c() == '/' || c() == '\\') {
      state_ = State::kFileHost;
      return true;
    }
    if (base_ != nullptr && base_->scheme_ == "file") {
      url_.host_ = base_->host_;
      if (!starts_with_windows_drive_letter(rest()) && !base_->path_segments_.empty() &&
          is_normalized_windows_drive_letter(base_->path_segments_[0])) {
        url_.path_segments_.push_back(base_->path_segments_[0]);
      }
    }
    reprocess(State::kPath);
    return true;
  }

  bool file_host() {
    if (!(c() == kEof || c() == '/' || c() == '\\' || c() == '?' || c() == '#')) {
      buffer_ += static_cast<char>(c());
      return true;
    }
    --pointer_;
    if (is_windows_drive_letter(buffer_)) {
      // "file://c:/x": the drive letter starts the path, the buffer kept.
      state_ = State::kPath;
      return true;
    }
    if (!buffer_.empty()) {
      if (!take_host()) return false;
      // For file URLs, "localhost" is the same as no host.
      if (url_.host_ == "localhost") url_.host_.emplace();
    } else {
      url_.host_.emplace();
    }
    state_ = State::kPathStart;
    return true;
  }

  bool path_start() {
    if (special()) {
      state_ = State::kPath;
      // A special path always starts here: a leading slash or backslash is consumed, and any other
      // byte is read again as the first byte of the path.
      if (c() != '/' && c() != '\\') --pointer_;
    } else if (c() == '?') {
      url_.query_.emplace();
      state_ = State::kQuery;
    } else if (c() == '#') {
      url_.fragment_.emplace();
      state_ = State::kFragment;
    } else if (c() != kEof) {
      state_ = State::kPath;
      if (c() != '/') --pointer_;
    }
    return true;
  }

  bool path() {
    if (!(c() == kEof || is_slash() || c() == '?' || c() == '#')) {
      // Every byte, each byte of a multi-byte character included, is encoded with the path set.
      append_encoded(buffer_, static_cast<unsigned char>(c()), EncodeSet::kPath);
      return true;
    }
    end_segment();
    if (c() == '?') {
      url_.query_.emplace();
      state_ = State::kQuery;
    } else if (c() == '#') {
      url_.fragment_.emplace();
      state_ = State::kFragment;
    }
    return true;
  }

  // A segment ends: "." and ".." (also written with "%2e") are resolved
  // here; a trailing one leaves an empty last segment, as "a/b/.." is "a/".
  void end_segment() {
    auto& segments = url_.path_segments_;
    // "a/b/../c" ends as the segments a and c, and "a/./b" ends as a and b.
    if (is_double_dot(buffer_)) {
      shorten_path();
      if (!is_slash()) segments.emplace_back();
    } else if (is_single_dot(buffer_)) {
      if (!is_slash()) segments.emplace_back();
    } else {
      // The first segment of a file URL written "c|" is stored as "c:".
      if (url_.scheme_ == "file" && segments.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      segments.push_back(std::move(buffer_));
    }
    buffer_.clear();
  }

  // Drops the last segment, except a file URL's drive letter.
  void shorten_path() {
    auto& segments = url_.path_segments_;
    if (url_.scheme_ == "file" && segments.size() == 1 && is_normalized_windows_drive_letter(segments[0]))
      return;
    if (!segments.empty()) segments.pop_back();
  }

  bool opaque_path() {
    if (c() == '?') {
      url_.query_.emplace();
      state_ = State::kQuery;
    } else if (c() == '#') {
      url_.fragment_.emplace();
      state_ = State::kFragment;
    } else if (c() == ' ' && (remaining().starts_with('?') || remaining().starts_with('#'))) {
      // Encoded so that the space survives when the query or fragment
      // after it is taken away: "data:a ?q" stays distinct from "data:a".
      *url_.opaque_path_ += "%20";
    } else if (c() != kEof) {
      append_encoded(*url_.opaque_path_, static_cast<unsigned char>(c()), EncodeSet::kC0Control);
    }
    return true;
  }

  bool query() {
    if (c() == '#') {
      url_.fragment_.emplace();
      state_ = State::kFragment;
    } else if (c() != kEof) {
      // Special URLs also encode "'" in the query.
      append_encoded(*url_.query_, static_cast<unsigned char>(c()),
                     special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
    }
    return true;
  }

  bool fragment() {
    if (c() != kEof) append_encoded(*url_.fragment_, static_cast<unsigned char>(c()), EncodeSet::kFragment);
    return true;
  }

  // The cleaned input, indexed by pointer_.
  std::string input_;
  const Url* base_;
  Url url_;
  State state_ = State::kSchemeStart;
  ptrdiff_t pointer_ = 0;
  // Text of the component being read. The scheme, authority, host, port and path states share it,
  // and each clears it once its part is taken.
  std::string buffer_;
  // State of the authority, kept across its bytes: whether an "@" was met, whether the host is
  // inside brackets, and whether the userinfo's ":" has been passed.
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

bool Url::is_special() const { return special_scheme(scheme_) != nullptr; }

std::string Url::path() const {
  // An opaque path is printed as it was read.
  if (opaque_path_) return *opaque_path_;
  std::string out;
  for (const auto& segment : path_segments_) {
    // Each segment gets its own leading "/", so no segments give "" and one empty segment gives
    // "/".
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::href() const {
  std::string out = scheme_ + ":";
  if (host_) {
    out += "//";
    // Userinfo is written only when there is some; a password alone is written as ":p@".
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) out += ":" + password_;
      out += '@';
    }
    out += *host_;
    if (port_) out += ":" + std::to_string(*port_);
  } else if (!opaque_path_ && path_segments_.size() > 1 && path_segments_[0].empty()) {
    // Without this, "//" would read back as the start of a host.
    out += "/.";
  }
  out += path();
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

// Parses `input` against `base` when `base` is not null, and alone otherwise.
std::optional<Url> parse(std::string_view input, const Url* base) { return Parser(input, base).run(); }

}  // namespace norvane::url
