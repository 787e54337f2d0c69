// The camera button's photo kept by the headless runner (--photos): a real PNG of the
// view's size, drawn by the desktop's offscreen renderer, showing the photo frame; and
// nothing kept anywhere without --photos.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "desktop_support.h"

namespace fs = std::filesystem;
using namespace desktop_test;

namespace {

// The decoration scene's camera button, pressed once its intro has run; the photo is
// asked for when the frame is up and the background has grown back.
const char* kPhotoScript =
    "start decorationScene\n"
    "wait 2\n"
    "call decorationSceneScript.screenShotBtnFun\n"
    "wait 1.5\n";

// A folder of each test's own (ctest runs them side by side).
std::string testDir() {
  const std::string dir = workDir() + "/photo-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct PhotoRun {
  std::string dir = testDir();
  std::string home = dir + "/home";
  std::string script = dir + "/script.txt";
  PhotoRun() {
    fs::create_directories(home);
    std::ofstream(script) << kPhotoScript;
  }
  Ran run(std::vector<std::string> more) const {
    std::vector<std::string> argv = {SALON_NAIL_SALON, "--store", ":memory:", "--script", script};
    argv.insert(argv.end(), more.begin(), more.end());
    return desktop_test::run(argv, {{"HOME", home}, {"XDG_CONFIG_HOME", ""}, {"SDL_AUDIODRIVER", "dummy"},
                                    {"DBUS_SESSION_BUS_ADDRESS", noSessionBus()}});
  }
};

std::vector<fs::path> filesUnder(const std::string& dir) {
  std::vector<fs::path> files;
  for (const auto& f : fs::recursive_directory_iterator(dir))
    if (f.is_regular_file()) files.push_back(f.path());
  return files;
}

bool isPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  return in && std::string(magic, 8) == "\x89PNG\r\n\x1a\n";
}

// The frame's border down the left edge of a 1200 x 800 view: white to a pale lilac.
double frameBorderShare(const Shot& shot) {
  const int x0 = 10, x1 = 45, y0 = 380, y1 = 680;  // below the buttons on the left
  const int whiteish = shot.count(x0, y0, x1, y1, Rgb{253, 249, 255}, 8);
  return static_cast<double>(whiteish) / ((x1 - x0) * (y1 - y0));
}

TEST(HeadlessPhoto, IsAPngOfTheViewShowingTheFrame) {
  PhotoRun photo;
  const std::string dir = photo.dir + "/photos";
  const Ran r = photo.run({"--headless", "--photos", dir});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::vector<fs::path> files = filesUnder(dir);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().rfind("Nail Salon 20", 0), 0u) << files[0];
  EXPECT_EQ(files[0].extension(), ".png");
  EXPECT_NE(r.out.find("info: photo: kept " + files[0].string()), std::string::npos) << r.out;
  ASSERT_TRUE(isPng(files[0]));
  const Shot kept = loadPng(files[0].string());
  ASSERT_EQ(kept.w, 1200);
  ASSERT_EQ(kept.h, 800);
  EXPECT_GT(frameBorderShare(kept), 0.95) << "the frame's border is not in the photo";

  // The same view just before the camera button, drawn by --screenshot: no frame there.
  const std::string before = photo.dir + "/before.png";
  const Ran b = photo.run({"--screenshot", before, "--at", "2"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const Shot unframed = loadPng(before);
  ASSERT_EQ(unframed.w, 1200);
  EXPECT_LT(frameBorderShare(unframed), 0.5) << "the check would not see a missing frame";
}

TEST(HeadlessPhoto, WithoutPhotosNothingIsKept) {
  PhotoRun photo;
  const Ran r = photo.run({"--headless"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("photo:"), std::string::npos) << r.out;
  EXPECT_TRUE(filesUnder(photo.home).empty()) << filesUnder(photo.home).front();
}

TEST(HeadlessPhoto, AFolderThatCannotBeMadeIsOneErrorLineAndTheGameGoesOn) {
  PhotoRun photo;
  const std::string blocker = photo.dir + "/blocker";
  std::ofstream(blocker) << "a file where the folder would be";
  std::ofstream(photo.script, std::ios::app) << "expect log ~\"photo: cannot make the folder\"\nwait 1\n";
  const Ran r = photo.run({"--headless", "--photos", blocker + "/photos"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  size_t errors = 0;
  for (size_t at = r.out.find("error: photo:"); at != std::string::npos; at = r.out.find("error: photo:", at + 1)) ++errors;
  EXPECT_EQ(errors, 1u) << r.out;
}

}  // namespace
