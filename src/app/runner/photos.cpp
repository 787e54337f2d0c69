/*
 * Finds the desktop's pictures folder, builds a free file name in a folder and answers the
 * engine's pending photo request. keepWaitingPhoto makes the folder it is given, asks photoPath
 * for a name and hands that path to the draw callback. Once a request is found waiting, each way
 * out settles it as kept or not kept.
 */
#include "app/runner/photos.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/engine.h"

namespace salon::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderName = "Nail Salon";

std::string home() {
  const char* h = std::getenv("HOME");
  // An empty HOME counts as unset, so paths built on this never start from an empty string.
  return h && *h ? h : ".";
}

// XDG_PICTURES_DIR="$HOME/Pictures" (or an absolute path) from user-dirs.dirs; empty when
// the file does not name one the way the format allows.
std::string picturesFromUserDirs() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path file = fs::path(config && *config ? config : home() + "/.config") / "user-dirs.dirs";
  std::ifstream in(file);
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0) continue;
    const size_t end = line.find('"', key.size());
    if (end == std::string::npos) return {};
    std::string value = line.substr(key.size(), end - key.size());
    // `$HOME` is replaced only as a whole path component: with a home of /u, `$HOME/Pics` becomes
    // /u/Pics, while `$HOMEPics` stays as it is and is refused below for not starting with a
    // slash.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) value = home() + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // The format allows only these two; and a pictures folder that is home itself means none.
    if (value.empty() || value[0] != '/' || fs::path(value) == fs::path(home())) return {};
    return value;
  }
  return {};
}

}  // namespace

std::string desktopPhotoFolder() {
  std::string pictures = picturesFromUserDirs();
  if (pictures.empty()) pictures = home() + "/Pictures";
  return (fs::path(pictures) / kFolderName).string();
}

std::string photoPath(const std::string& folder, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
  const std::string base = (fs::path(folder) / (std::string(kFolderName) + " " + stamp)).string();
  std::error_code ec;
  std::string path = base + ".png";
  // symlink_status does not follow links, so a dangling link also counts as a taken name. With
  // `ec` an unreadable path does not throw; it reads as free and ends the loop.
  for (int n = 2; fs::exists(fs::symlink_status(path, ec)); ++n) path = base + " " + std::to_string(n) + ".png";
  return path;
}

void keepWaitingPhoto(engine::Engine& engine, const std::string& folder, const PhotoDrawer& draw) {
  engine::Photos& photos = engine.photos();
  if (!photos.waiting()) return;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    photos.notKept();
    engine.log().error("photo: cannot make the folder " + folder + ": " + ec.message() + "; not kept");
    return;
  }
  const std::string path = photoPath(folder, std::time(nullptr));
  std::string error;
  if (!draw(engine, path, error)) {
    photos.notKept();
    engine.log().error("photo: cannot write " + path + ": " + error + "; not kept");
    return;
  }
  photos.kept(path);
  engine.log().info("photo: kept " + path);
}

}  // namespace salon::app
