#include "shell/core/local_images.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace norvane::shell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

// Percent-encodes everything but unreserved characters, as the page does.
std::string address(const fs::path& file) {
  std::string out(kLocalFilePrefix);
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || std::string_view("-._~").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

TEST(LocalImages, ServesOnlyImagesUnderTheAllowedFolders) {
  TempDir dir;
  const fs::path notes = dir / "notes";
  const fs::path outside = dir / "outside";
  fs::create_directories(notes / "sub dir");
  fs::create_directories(outside);
  testing::write_bytes((notes / "sub dir" / "photo é.png").string(), kPng);
  testing::write_bytes((notes / "shot.gif").string(), "GIF89a....");
  testing::write_bytes((notes / "drawing.svg").string(), "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  testing::write_bytes((notes / "page.svg").string(), "<html><svg></svg></html>");
  testing::write_bytes((notes / "readme.txt").string(), "plain text");
  testing::write_bytes((notes / "fake.png").string(), "not an image at all");
  testing::write_bytes((outside / "secret.png").string(), kPng);
  fs::create_symlink(outside / "secret.png", notes / "link.png");
  fs::create_symlink(notes / "shot.gif", notes / "inside-link.png");
  fs::create_directories(notes / "folder.png");

  LocalImageRoots roots;
  roots.set({notes.string(), "relative/folder", dir / "missing"});
  ASSERT_EQ(roots.get().size(), 1u);

  struct Case {
    std::string request;
    int status;
    std::string type;
  };
  const Case cases[] = {
      {address(notes / "sub dir" / "photo é.png"), 200, "image/png"},
      {address(notes / "shot.gif") + "?v=2", 200, "image/gif"},
      {address(notes / "inside-link.png"), 200, "image/gif"},
      {address(notes / "drawing.svg"), 200, "image/svg+xml"},
      {address(notes / "page.svg"), 404, ""},
      {address(notes / "readme.txt"), 404, ""},
      {address(notes / "fake.png"), 404, ""},
      {address(outside / "secret.png"), 404, ""},
      {address(notes) + "/../outside/secret.png", 404, ""},
      {address(notes) + "/%2E%2E/outside/secret.png", 404, ""},
      {address(notes / "link.png"), 404, ""},
      {address(notes / "missing.png"), 404, ""},
      {address(notes / "folder.png"), 404, ""},
      {address(notes), 404, ""},
      {"/local-file/%2Fetc%2Fpasswd", 404, ""},
      {"/local-file/", 404, ""},
      {address(notes / "shot.gif") + "%00.png", 404, ""},
      {address(notes / "shot.gif") + "%G1", 404, ""},
  };
  for (const Case& c : cases) {
    const auto answer = serve_local_image(c.request, roots.get(), "norvane://localhost");
    EXPECT_EQ(answer.status, c.status) << c.request;
    if (c.status != 200) continue;
    EXPECT_EQ(answer.content_type, c.type) << c.request;
    EXPECT_EQ(answer.allow_origin, "norvane://localhost");
    const auto file = c.type == "image/png" ? kPng : testing::read_bytes((notes / (c.type == "image/gif" ? "shot.gif" : "drawing.svg")).string());
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), file) << c.request;
  }
}

TEST(LocalImages, NoFolderAllowedServesNothing) {
  TempDir dir;
  testing::write_bytes(dir / "photo.png", kPng);
  EXPECT_EQ(serve_local_image(address(fs::path(dir / "photo.png")), {}, "norvane://localhost").status, 404);
  LocalImageRoots roots;
  roots.set({dir.path().string()});
  EXPECT_EQ(serve_local_image(address(fs::path(dir / "photo.png")), roots.get(), "norvane://localhost").status, 200);
  roots.set({});
  EXPECT_EQ(serve_local_image(address(fs::path(dir / "photo.png")), roots.get(), "norvane://localhost").status, 404);
}

}  // namespace
}  // namespace norvane::shell
