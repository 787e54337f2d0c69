#pragma once
// UI text as textures: Comic Neue through pango (emoji fall back to Noto Color Emoji),
// one texture per distinct text, size, box and colour, kept while it is shown.
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>

#include <SDL.h>

#include "app/desktop/raster.h"

namespace salon::desktop {

// Reads the font files and fontconfig's cache on a thread of its own (with a font map of
// its own), so that the first text drawn does not wait for them.
std::thread warmFonts(const std::string& font);

class TextCache {
 public:
  explicit TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;

  struct Result {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;  // pixels; h may exceed the box when the text needs more room
  };
  Result get(const std::string& text, const TextStyle& style);
  void endFrame();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Result result;
    uint64_t lastUsed = 0;
  };
  SDL_Renderer* renderer_;
  std::unordered_map<std::string, Entry> entries_;
  uint64_t frame_ = 0;
};

}  // namespace salon::desktop
