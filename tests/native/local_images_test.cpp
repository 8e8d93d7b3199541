/*
 * Tests serving images from allowed local folders. Each test builds files, links, FIFOs or
 * oversized files under a temporary folder and sets the allowed folders through LocalImageRoots.
 * It then calls serve_local_image and checks the status, content type, origin and body of each
 * answer. A helper percent-encodes a whole path into a request address. Another wraps the call so
 * that a read stuck on a FIFO comes back empty instead of hanging the test. The last test races a
 * thread that keeps swapping the served name between an image and a FIFO.
 */
#include "shell/core/local_images.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

namespace norvane::shell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The explicit length of 16 keeps the embedded zero bytes, which the constructor taking only a C
// string would cut off at the first zero.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

// Percent-encodes everything but unreserved characters, as the page does.
std::string address(const fs::path& file) {
  std::string out(kLocalFilePrefix);
  // The bytes are read as unsigned char so that isalnum gets a non-negative value for the bytes of
  // a multi-byte character such as é.
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || std::string_view("-._~").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      // Each byte becomes '%' and its two hex digits, slashes included: '/' is 0x2F and gives
      // "%2F", and a space gives "%20".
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
  // link.png leads outside the allowed folder and must be refused, while inside-link.png leads to
  // the GIF inside it and is served as that GIF.
  fs::create_symlink(outside / "secret.png", notes / "link.png");
  fs::create_symlink(notes / "shot.gif", notes / "inside-link.png");
  fs::create_directories(notes / "folder.png");

  LocalImageRoots roots;
  roots.set({notes.string(), "relative/folder", dir / "missing"});
  // Of the three folders, the test expects only the existing absolute one to be kept: the relative
  // one and the missing one are dropped.
  ASSERT_EQ(roots.get().size(), 1u);

  struct Case {
    std::string request;
    int status;
    std::string type;
  };
  // Contents, not names, decide here. The GIF behind a .png link is served as GIF, while SVG text
  // inside HTML and a .png without image bytes are refused. Plain and encoded "..", a zero byte
  // and a malformed escape all get 404, but a query suffix is still served.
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
    // The expected body follows the type: every PNG case is kPng, GIF means shot.gif, and SVG
    // means drawing.svg.
    const auto file = c.type == "image/png" ? kPng : testing::read_bytes((notes / (c.type == "image/gif" ? "shot.gif" : "drawing.svg")).string());
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), file) << c.request;
  }
}

TEST(LocalImages, NoFolderAllowedServesNothing) {
  TempDir dir;
  testing::write_bytes(dir / "photo.png", kPng);
  // An empty folder list refuses everything, and setting an empty list again takes back the folder
  // allowed in between.
  EXPECT_EQ(serve_local_image(address(fs::path(dir / "photo.png")), {}, "norvane://localhost").status, 404);
  LocalImageRoots roots;
  roots.set({dir.path().string()});
  EXPECT_EQ(serve_local_image(address(fs::path(dir / "photo.png")), roots.get(), "norvane://localhost").status, 200);
  roots.set({});
  EXPECT_EQ(serve_local_image(address(fs::path(dir / "photo.png")), roots.get(), "norvane://localhost").status, 404);
}

// The answer to the request, or nothing when it blocked.
std::optional<AssetResponse> served_unless_blocked(const std::string& request, const std::vector<fs::path>& roots,
                                                   const std::vector<fs::path>& fifos) {
  return testing::unless_blocked([&] { return serve_local_image(request, roots, "norvane://localhost"); }, fifos);
}

// Nothing that is not a regular file of a bounded size is read: a FIFO
// would wait for a writer for ever, a device never ends.
TEST(LocalImages, RefusesPipesDevicesAndOversizedFilesWithoutBlocking) {
  TempDir dir;
  const fs::path notes = dir / "notes";
  fs::create_directories(notes);
  ASSERT_EQ(::mkfifo((notes / "pipe.png").c_str(), 0600), 0);
  // "/dev" is allowed too, so /dev/zero is refused for being a device rather than for lying
  // outside the folders.
  fs::create_symlink("/dev/zero", notes / "zero.png");
  const auto sized = [&](const char* name, std::uintmax_t size) {
    testing::write_bytes((notes / name).string(), kPng);
    fs::resize_file(notes / name, size);
  };
  // resize_file pads the header with zero bytes. A file of exactly the limit must be served whole,
  // while one byte more is refused.
  sized("edge.png", kLocalImageSizeLimit);
  sized("big.png", kLocalImageSizeLimit + 1);

  LocalImageRoots roots;
  roots.set({notes.string(), "/dev"});
  ASSERT_EQ(roots.get().size(), 2u);
  const std::pair<fs::path, int> cases[] = {
      {notes / "pipe.png", 404}, {notes / "zero.png", 404}, {"/dev/zero", 404},
      {notes / "big.png", 404},  {notes / "edge.png", 200},
  };
  for (const auto& [file, status] : cases) {
    const auto answer = served_unless_blocked(address(file), roots.get(), {notes / "pipe.png"});
    ASSERT_TRUE(answer) << file << ": the read blocked";
    EXPECT_EQ(answer->status, status) << file;
    if (status == 200) {
      EXPECT_EQ(answer->body.size(), kLocalImageSizeLimit) << file;
    }
  }
}

// Another program keeps putting a FIFO where the image was and back. Every
// request is answered, with the image or with "not found", whenever the
// swap falls between the checks and the read.
TEST(LocalImages, AnImageSwappedForAPipeNeverBlocks) {
  TempDir dir;
  const fs::path shown = dir / "photo.png";
  const fs::path image = dir / "image.keep";
  const fs::path fifo = dir / "fifo.keep";
  testing::write_bytes(image.string(), kPng);
  testing::write_bytes(shown.string(), kPng);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  LocalImageRoots roots;
  roots.set({dir.path().string()});

  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    const fs::path staged = dir / "staged";
    for (bool pipe = true; !stop; pipe = !pipe) {
      ::link((pipe ? fifo : image).c_str(), staged.c_str());
      ::rename(staged.c_str(), shown.c_str());
    }
  });
  int images = 0;
  int refused = 0;
  bool blocked = false;
  // Until both outcomes were seen many times: the swap then fell everywhere
  // between the checks and the read.
  while (!blocked && (images < 200 || refused < 200)) {
    const auto answer = served_unless_blocked(address(shown), roots.get(), {fifo});
    blocked = !answer;
    if (answer && answer->status == 200) {
      EXPECT_EQ(std::string(answer->body.begin(), answer->body.end()), kPng);
      ++images;
    } else if (answer) {
      EXPECT_EQ(answer->status, 404);
      ++refused;
    }
  }
  // The swapper only checks stop between swaps, so it must be set before the join, or the join
  // never returns.
  stop = true;
  swapper.join();
  EXPECT_FALSE(blocked) << "a request blocked after " << images << " images and " << refused << " refusals";
}

}  // namespace
}  // namespace norvane::shell
