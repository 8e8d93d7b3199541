/*
 * Checks that each of the three user base-folder functions returns its environment variable only
 * when that value is an absolute path, and otherwise the fallback under HOME. The relative forms,
 * "~/folder", an empty value and an unset variable all fall back, and a HOME of "/" yields no
 * doubled slash.
 */
#include "lib/xdg_folders.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "test_support.h"

namespace norvane {
namespace {

using testing::ScopedVariable;

struct BaseFolder {
  const char* variable;
  std::function<std::string()> folder;
  // The full path expected with HOME set to "/home/someone" in the test below.
  std::string fallback;  // under the home folder
};

TEST(XdgFolders, TakeAnAbsoluteValueAndIgnoreARelativeOne) {
  ScopedVariable home("HOME", "/home/someone");
  const BaseFolder folders[] = {
      {"XDG_DATA_HOME", user_data_folder, "/home/someone/.local/share"},
      {"XDG_CACHE_HOME", user_cache_folder, "/home/someone/.cache"},
      {"XDG_CONFIG_HOME", user_config_folder, "/home/someone/.config"},
  };
  struct Case {
    std::optional<std::string> value;
    bool taken;
  };
  const Case cases[] = {
      {"/data/elsewhere", true},
      {"/", true},
      {"relative/folder", false},
      {"./here", false},
      {"../up", false},
      {"~/folder", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const auto& base : folders) {
    for (const auto& c : cases) {
      ScopedVariable variable(base.variable, c.value);
      // On failure, the message names the variable and its value, or "(unset)" when the case
      // clears it.
      EXPECT_EQ(base.folder(), c.taken ? *c.value : base.fallback) << base.variable << "=" << c.value.value_or("(unset)");
    }
  }
}

TEST(XdgFolders, FallBackUnderAHomeWithATrailingSlash) {
  ScopedVariable home("HOME", "/");
  ScopedVariable data("XDG_DATA_HOME", "rel");
  // "/" joined with ".local/share" gives "/.local/share" rather than "//.local/share".
  EXPECT_EQ(user_data_folder(), "/.local/share");
}

}  // namespace
}  // namespace norvane
