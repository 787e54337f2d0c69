/*
 * Turns the names of scenes, templates, sprites and sounds into paths under one data folder and
 * answers which sprites and sounds exist. The constructor scans the sprite and sound folders once,
 * so later existence checks are set lookups that do not notice files added afterwards. The path
 * methods build their strings on each call, and those for scenes and clips also look at the disk.
 * Clip lengths and the links file are read on first request and kept, which is why const methods
 * can fill members.
 */
#include "platform/assets.h"

#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/program_dir.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// A missing folder gives an empty set, and an error during the walk ends it with the names found
// so far; the error codes stand in for exceptions from the directory calls.
std::set<std::string> stemsIn(const fs::path& dir, std::initializer_list<const char*> extensions) {
  std::set<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    for (const char* ext : extensions)
      if (it->path().extension() == ext) {
        fs::path rel = it->path().lexically_relative(dir);  // no realpath of every file
        // Only the last extension goes and the subfolder stays, so sprites/ui/star.svg is filed as
        // "ui/star". A sound present as both .wav and .ogg becomes one entry.
        rel.replace_extension();
        out.insert(rel.generic_string());
      }
  }
  return out;
}
}  // namespace

Assets::Assets(std::string dataDir) : dataDir_(std::move(dataDir)) {
  sprites_ = stemsIn(fs::path(dataDir_) / "assets" / "sprites", {".svg"});
  clips_ = stemsIn(fs::path(dataDir_) / "assets" / "sounds", {".wav", ".ogg"});
}

const LinkBook& Assets::linkBook() const {
  if (!linkBook_) linkBook_ = LinkBook::read(dataDir_ + "/" + LinkBook::kFile);
  return *linkBook_;
}

std::string Assets::defaultDataDir() {
  if (const char* env = std::getenv("SALON_DATA"); env && *env) return env;
  // An installed game: the data where the install put it, relative to the program.
  if (const std::string dir = programDir(); !dir.empty()) {
    const fs::path installed = (fs::path(dir) / SALON_DATA_FROM_PROGRAM).lexically_normal();
    std::error_code ec;
    // The folder counts as installed data only when it has a scenes folder inside; otherwise the
    // source tree's path is used.
    if (fs::is_directory(installed / "scenes", ec)) return installed.string();
  }
  return SALON_DATA_DIR;  // a build in the source tree
}

std::string Assets::scenePath(const std::string& scene) const {
  std::error_code ec;
  // Added folders are tried in the order they were added and the first hit wins. The fallback path
  // is returned unchecked, so the file may not exist.
  for (const std::string& dir : sceneDirs_)
    if (std::string path = dir + "/" + scene + ".json"; fs::is_regular_file(path, ec)) return path;
  return dataDir_ + "/scenes/" + scene + ".json";
}
std::string Assets::templatePath(const std::string& path) const { return dataDir_ + "/resources/" + path + ".json"; }
std::string Assets::spritePath(const std::string& sprite) const { return dataDir_ + "/assets/sprites/" + sprite + ".svg"; }

std::string Assets::clipPath(const std::string& clip) const {
  const std::string base = dataDir_ + "/assets/sounds/" + clip;
  std::error_code ec;
  return fs::exists(base + ".ogg", ec) ? base + ".ogg" : base + ".wav";
}

bool Assets::hasSprite(const std::string& name) const {
  if (name.rfind("emoji:", 0) == 0) return name.size() > 6;
  return sprites_.count(name) > 0;
}

bool Assets::hasClip(const std::string& name) const { return clips_.count(name) > 0; }

double Assets::clipSeconds(const std::string& name) const {
  auto it = clipSeconds_.find(name);
  if (it != clipSeconds_.end()) return it->second;
  double s = wavSeconds(dataDir_ + "/assets/sounds/" + name + ".wav");
  if (s < 0) s = 1;
  // The 1 s fallback is cached too, so an unreadable file is tried once. Only the .wav is
  // measured, even where clipPath prefers an .ogg.
  clipSeconds_[name] = s;
  return s;
}

double Assets::wavSeconds(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? wavSeconds(in) : -1;
}

double Assets::wavSeconds(std::istream& in) {
  // Assembles the little-endian bytes one by one, so the result does not depend on the host's byte
  // order.
  auto u32 = [](const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; };
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return -1;
  if (std::string(reinterpret_cast<char*>(head), 4) != "RIFF" || std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    return -1;
  in.seekg(0, std::ios::end);
  const uint64_t fileSize = static_cast<uint64_t>(in.tellg());
  uint64_t pos = 12;
  uint32_t byteRate = 0;
  // The cap on chunks bounds the walk over a file made of many tiny ones.
  for (int chunks = 0; chunks < 64 && pos + 8 <= fileSize; ++chunks) {
    unsigned char ch[16];
    in.seekg(static_cast<std::streamoff>(pos));
    if (!in.read(reinterpret_cast<char*>(ch), 8)) return -1;
    const std::string id(reinterpret_cast<char*>(ch), 4);
    const uint64_t size = u32(ch + 4);
    if (id == "fmt ") {
      if (size < 16 || !in.read(reinterpret_cast<char*>(ch), 16)) return -1;
      byteRate = u32(ch + 8);
    } else if (id == "data") {
      // The byte rate comes from the "fmt " chunk, so sound data ahead of it has no length; this
      // also keeps the division below from dividing by zero. With 176400 bytes at 88200 bytes a
      // second the result is 2 s.
      if (byteRate == 0) return -1;
      // A streamed file may leave the size unset: take what the file holds.
      const uint64_t avail = fileSize - (pos + 8);
      return static_cast<double>(size < avail ? size : avail) / byteRate;
    }
    // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14. The 64-bit
    // position cannot wrap on a 32-bit size.
    pos += 8 + size + (size & 1);
  }
  return -1;
}

}  // namespace engine
