#include "platform/link_book.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace engine {

LinkBook LinkBook::read(const std::string& path) {
  LinkBook book;
  book.path_ = path;
  std::ifstream in(path);
  const nlohmann::json file = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (!file.is_object()) return book;
  for (const auto& [key, value] : file.items())
    if (value.is_string()) book.pages_[key] = value.get<std::string>();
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
