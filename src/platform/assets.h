#pragma once
// The game's data folder: scenes/, resources/, assets/ and config/links.json.
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/link_book.h"

namespace engine {

class Assets {
 public:
  explicit Assets(std::string dataDir);

  const std::string& dataDir() const { return dataDir_; }
  std::string scenePath(const std::string& scene) const;       // scenes/NAME.json
  // Another folder of scene files (tests, bug reports), searched before scenes/.
  // Asset names in its scenes still resolve against assets/.
  void addSceneDir(std::string dir) { sceneDirs_.push_back(std::move(dir)); }
  std::string templatePath(const std::string& path) const;     // resources/PATH.json
  std::string spritePath(const std::string& sprite) const;     // assets/sprites/NAME.svg
  std::string clipPath(const std::string& clip) const;         // assets/sounds/NAME.wav|ogg

  // Sprites are SVG files in assets/sprites, or "emoji:<characters>".
  bool hasSprite(const std::string& name) const;
  bool hasClip(const std::string& name) const;
  // Length of a sound in seconds, from its WAV header (cached); 1 s when it cannot be read.
  double clipSeconds(const std::string& name) const;
  // The length a WAV file's header gives, or a negative number when it is not a readable WAV.
  static double wavSeconds(const std::string& path);
  static double wavSeconds(std::istream& wav);

  // The links file, read the first time it is asked for and kept: the title's buttons and
  // the cross promotion open what one reading found.
  const LinkBook& linkBook() const;

  // Used by the build-time default: SALON_DATA (environment), else the installed data
  // beside the program (share/nail-salon from its bin folder), else the source tree.
  static std::string defaultDataDir();

 private:
  std::string dataDir_;
  std::vector<std::string> sceneDirs_;
  std::set<std::string> sprites_;
  std::set<std::string> clips_;
  mutable std::map<std::string, double> clipSeconds_;
  mutable std::optional<LinkBook> linkBook_;
};

}  // namespace engine
