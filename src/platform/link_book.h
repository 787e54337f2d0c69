#pragma once
// The addresses the game links to, from config/links.json in the data folder: named pages
// (the title's "store_page", "developer_page" and "privacy_page") and "promoted_games", the
// cross promotion's links in the order of its pictures, and "parental_gate", whether a grown-up
// must answer a question before a link opens. Read once, by Assets::linkBook().
#include <map>
#include <string>
#include <vector>

namespace engine {

class LinkBook {
 public:
  static constexpr const char* kFile = "config/links.json";

  // A missing file, or one that is not a JSON object, gives an empty book.
  static LinkBook read(const std::string& path);
  // The same, from the file's text.
  static LinkBook fromText(const std::string& path, const std::string& text);

  const std::string& path() const { return path_; }
  // The address stored under `key`; null when there is none or it is not a string.
  const std::string* page(const std::string& key) const;
  // Empty when the list is missing or holds anything but strings: a link out of place
  // would pair a picture with another game's link.
  const std::vector<std::string>& promotedGames() const { return promotedGames_; }
  // On unless the file says `"parental_gate": false`: a file that cannot be read, or says
  // anything else, keeps the gate.
  bool parentalGate() const { return parentalGate_; }

 private:
  bool parentalGate_ = true;
  std::string path_;
  std::map<std::string, std::string> pages_;
  std::vector<std::string> promotedGames_;
};

}  // namespace engine
