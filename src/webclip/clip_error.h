#pragma once
// The one error of the web clipper: the clip endpoint, the clip notes and
// the page fetch. Only its display text reaches a caller.

#include <string>

namespace norvane::webclip {

struct ClipError {
  enum class Kind { InvalidUrl, FetchFailed, EmptyContent };
  Kind kind;
  std::string detail;  // empty for EmptyContent

  static ClipError invalid_url(std::string text) { return {Kind::InvalidUrl, std::move(text)}; }
  static ClipError fetch_failed(std::string text) { return {Kind::FetchFailed, std::move(text)}; }
  static ClipError empty_content() { return {Kind::EmptyContent, {}}; }

  std::string display() const {
    switch (kind) {
      case Kind::InvalidUrl: return "Invalid URL: " + detail;
      case Kind::FetchFailed: return "Fetch failed: " + detail;
      case Kind::EmptyContent: return "Empty content";
    }
    return {};
  }
};

}  // namespace norvane::webclip
