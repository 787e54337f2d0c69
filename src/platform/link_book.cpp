/*
 * Turns the links file into a book in one go; read() only fetches the text and fromText() does the
 * rest. A file that cannot be opened gives an empty text, which fails to parse without throwing
 * and leaves the defaults, with the path still set.
 */
#include "platform/link_book.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

LinkBook LinkBook::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  return fromText(path, text.str());
}

LinkBook LinkBook::fromText(const std::string& path, const std::string& text) {
  LinkBook book;
  book.path_ = path;
  const nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
  if (!file.is_object()) return book;
  for (const auto& [key, value] : file.items())
    if (value.is_string()) book.pages_[key] = value.get<std::string>();
  // Only a JSON false turns the gate off; 0, null or the string "false" differ from it in type and
  // keep it on.
  if (auto gate = file.find("parental_gate"); gate != file.end()) book.parentalGate_ = *gate != false;
  if (auto games = file.find("promoted_games"); games != file.end() && games->is_array()) {
    for (const auto& link : *games) {
      if (!link.is_string()) {
        book.promotedGames_.clear();
        break;
      }
      book.promotedGames_.push_back(link.get<std::string>());
    }
  }
  return book;
}

const std::string* LinkBook::page(const std::string& key) const {
  auto it = pages_.find(key);
  return it == pages_.end() ? nullptr : &it->second;
}

}  // namespace engine
