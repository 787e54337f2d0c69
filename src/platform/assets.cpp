#include "platform/assets.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

namespace {
std::set<std::string> stemsIn(const fs::path& dir, std::initializer_list<const char*> extensions) {
  std::set<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    for (const char* ext : extensions)
      if (it->path().extension() == ext) {
        fs::path rel = fs::relative(it->path(), dir);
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

std::string Assets::defaultDataDir() {
  if (const char* env = std::getenv("SALON_DATA"); env && *env) return env;
  return SALON_DATA_DIR;
}

std::string Assets::scenePath(const std::string& scene) const {
  std::error_code ec;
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

}  // namespace engine
