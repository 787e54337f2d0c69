// Where the camera button's photos are kept and what they are called, and what happens
// when they cannot be kept. The drawing is the front end's (tests/desktop/photo_test.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/runner/photos.h"
#include "platform/engine.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_data.h"

namespace fs = std::filesystem;
using salon::app::desktopPhotoFolder;
using salon::app::keepWaitingPhoto;
using salon::app::photoPath;

using testing_support::ScopedEnv;

namespace {

// The pictures folder as user-dirs.dirs names it; the file's format allows "$HOME/..." and
// absolute paths, and anything else, or no such line, means ~/Pictures.
TEST(PhotoFolder, IsNailSalonInTheUserPicturesFolder) {
  testing_support::TempData home;
  ScopedEnv h("HOME", home.path());
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  struct Case {
    const char* file;  // user-dirs.dirs; null: none
    std::string folder;
  };
  const Case cases[] = {
      {nullptr, home.path() + "/Pictures/Nail Salon"},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home.path() + "/Bilder/Nail Salon"},
      {"# a comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos/Nail Salon"},
      {"#XDG_PICTURES_DIR=\"$HOME/Old\"\n", home.path() + "/Pictures/Nail Salon"},
      {"XDG_PICTURES_DIR=\"relative/pics\"\n", home.path() + "/Pictures/Nail Salon"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", home.path() + "/Pictures/Nail Salon"},  // home itself: none
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", home.path() + "/Pictures/Nail Salon"},
      {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", home.path() + "/Pictures/Nail Salon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    fs::remove(home.file(".config/user-dirs.dirs"));
    if (c.file) home.write(".config/user-dirs.dirs", c.file);
    EXPECT_EQ(desktopPhotoFolder(), c.folder);
  }
  // XDG_CONFIG_HOME says where the file is.
  home.write("elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/There\"\n");
  ScopedEnv moved("XDG_CONFIG_HOME", home.file("elsewhere"));
  EXPECT_EQ(desktopPhotoFolder(), home.path() + "/There/Nail Salon");
}

TEST(PhotoFolder, NamesCarryTheDateAndTimeAndNeverReplaceAPhoto) {
  testing_support::TempData dir;
  ScopedEnv tz("TZ", "UTC");
  tzset();
  const std::time_t when = 1798281296;  // 2026-12-26 10:34:56 UTC
  const std::string first = photoPath(dir.path(), when);
  EXPECT_EQ(first, dir.path() + "/Nail Salon 2026-12-26 10-34-56.png");
  dir.write(fs::path(first).filename().string(), "taken");
  const std::string second = photoPath(dir.path(), when);
  EXPECT_EQ(second, dir.path() + "/Nail Salon 2026-12-26 10-34-56 2.png");
  dir.write(fs::path(second).filename().string(), "taken");
  EXPECT_EQ(photoPath(dir.path(), when), dir.path() + "/Nail Salon 2026-12-26 10-34-56 3.png");
}

// Asked for, a photo is drawn once into a new file in the folder (made if need be); a
// folder that cannot be made or a file that cannot be written is one error line, the
// request is answered and the game goes on.
TEST(KeepingAPhoto, DrawsOnceWhenAskedAndSaysOnceWhenItCannot) {
  testing_support::TempData dir;
  engine::Engine e;
  testing_support::LogCapture logs(e.log());
  int drawn = 0;
  const salon::app::PhotoDrawer draw = [&](engine::Engine&, const std::string& path, std::string&) {
    ++drawn;
    std::ofstream(path) << "png";
    return true;
  };
  const std::string folder = dir.file("Pictures/Nail Salon");
  keepWaitingPhoto(e, folder, draw);
  EXPECT_EQ(drawn, 0) << "nothing asked";

  e.photos().request();
  keepWaitingPhoto(e, folder, draw);
  keepWaitingPhoto(e, folder, draw);
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(e.photos().waiting());
  EXPECT_EQ(e.photos().keptCount(), 1u);
  EXPECT_EQ(fs::path(e.photos().lastKept()).parent_path(), fs::path(folder));
  EXPECT_TRUE(fs::exists(e.photos().lastKept()));

  struct Trouble {
    const char* what;
    std::string folder;
    salon::app::PhotoDrawer draw;
    const char* said;
  };
  dir.write("a-file", "not a folder");
  const Trouble troubles[] = {
      {"a folder under a file", dir.file("a-file/Nail Salon"), draw, "photo: cannot make the folder "},
      {"a file that cannot be written", folder,
       [](engine::Engine&, const std::string&, std::string& error) {
         error = "Permission denied";
         return false;
       },
       "photo: cannot write "},
  };
  for (const Trouble& t : troubles) {
    SCOPED_TRACE(t.what);
    logs.lines.clear();
    e.photos().request();
    keepWaitingPhoto(e, t.folder, t.draw);
    keepWaitingPhoto(e, t.folder, t.draw);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0].level, engine::LogLevel::Error);
    EXPECT_EQ(logs.lines[0].text.rfind(t.said, 0), 0u) << logs.lines[0].text;
    EXPECT_FALSE(e.photos().waiting());
    EXPECT_EQ(e.photos().keptCount(), 1u) << "the sign shows only a photo kept";
    e.step(1.0 / 60);  // the game goes on
  }
}

}  // namespace
