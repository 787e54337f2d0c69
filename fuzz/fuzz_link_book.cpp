// The links file (config/links.json) from the fuzzer. Every input gives a book: the
// named pages are the file's strings, the cross promotion's list is the file's list
// when it holds only strings and empty otherwise, and of all of them the game opens only
// web addresses that hold no space or control character; the parental gate is off only
// when the file says `"parental_gate": false`.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "platform/link_book.h"
#include "platform/services.h"

namespace {

bool safeToOpen(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}

void open(const std::string& url) {
  engine::Links links;
  std::string handed;
  links.setOpener([&](const std::string& u) { handed = u; });
  if (!links.open(url)) return;
  if (handed != url) fuzzing::broken("the opener was handed another address");
  if (!safeToOpen(url)) fuzzing::broken("opened an address that is not a plain web address: " + url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const engine::LinkBook book = engine::LinkBook::fromText("links.json", text);
  const nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
  // Only the file's own word turns the grown-ups' gate off.
  const bool gateOff = file.is_object() && file.contains("parental_gate") && file["parental_gate"] == false;
  if (book.parentalGate() == gateOff) fuzzing::broken("the parental gate is not what the file says");
  if (!file.is_object()) {
    if (!book.promotedGames().empty()) fuzzing::broken("links from a file that is not a JSON object");
    return 0;
  }
  for (const auto& [key, value] : file.items()) {
    const std::string* page = book.page(key);
    if (value.is_string() != (page != nullptr)) fuzzing::broken("page \"" + key + "\" is not the file's string");
    if (page && *page != value.get<std::string>()) fuzzing::broken("page \"" + key + "\" holds another address");
    if (page) open(*page);
  }
  const auto games = file.find("promoted_games");
  bool allStrings = games != file.end() && games->is_array();
  if (allStrings)
    for (const auto& g : *games) allStrings = allStrings && g.is_string();
  const auto& promoted = book.promotedGames();
  if (!allStrings && !promoted.empty()) fuzzing::broken("promoted games from a list that is not all strings");
  if (allStrings && promoted.size() != games->size()) fuzzing::broken("promoted games lost or gained a link");
  for (size_t i = 0; i < promoted.size(); ++i) {
    if (promoted[i] != (*games)[i].get<std::string>()) fuzzing::broken("promoted games out of order");
    open(promoted[i]);
  }
  return 0;
}
