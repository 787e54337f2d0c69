// Scene files from the fuzzer. Every input either loads or is refused with one error
// that names the file; whatever loads is made live as a scene load does, copied, and
// run for a few frames so that the hooks of every component type in it run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/codecs.h"
#include "platform/engine.h"
#include "platform/json_reader.h"
#include "platform/scene_file.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// One engine for the whole run: building one scans the assets folder, which would
// cost more than the input. Each input leaves nothing behind (see the end).
engine::Engine& theEngine() {
  static engine::Engine* e = new engine::Engine(engine::EngineConfig{});  // store in memory
  return *e;
}

void clearEverything(engine::Engine& e) {
  // A few rounds: an onDestroy may create objects of its own.
  for (int round = 0; round < 4 && e.world().liveObjectCount() != 0; ++round) {
    e.loadScene("");  // a load a component asked for would bring a whole scene into the next input
    std::vector<engine::Object*> roots;
    e.world().forEach([&](engine::Object& o) {
      if (!o.parent()) roots.push_back(&o);
    });
    for (engine::Object* r : roots)
      if (!r->destroyed()) e.destroy(*r);  // objects kept across loads too
    e.step(kFrame);                        // frees them
  }
  if (e.world().liveObjectCount() != 0) fuzzing::broken("objects keep coming back after destroying every root");
}

// The same tree with the same types all the way down (the library's == calls 1 and 1.0 equal).
bool sameDocument(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !sameDocument(it.value(), b[it.key()])) return false;
    return true;
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!sameDocument(a[i], b[i])) return false;
    return true;
  }
  return a.dump() == b.dump();  // keeps the sign of a zero
}

// Whatever the quick reader takes, the JSON library must read to the same document.
void checkQuickReader(const std::string& text) {
  nlohmann::json quick;
  if (!engine::readPlainJson(text, quick, engine::codec::kMaxJsonDepth)) return;
  const nlohmann::json library = nlohmann::json::parse(text, nullptr, false);
  if (library.is_discarded()) fuzzing::broken("the quick reader took a text the JSON library refuses");
  if (!sameDocument(quick, library)) fuzzing::broken("the quick reader read another document than the JSON library");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Engine& e = theEngine();
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkQuickReader(text);
  engine::SceneFileResult loaded = engine::parseSceneText(e.world(), e.assets(), "fuzz.json", text);
  if (!loaded.error.empty()) {
    fuzzing::note(loaded.error);
    if (!loaded.roots.empty()) fuzzing::broken("a refused file still gave objects: " + loaded.error);
    if (!fuzzing::startsWith(loaded.error, "scene file \"fuzz.json\"")) fuzzing::broken("error without the file: " + loaded.error);
    return 0;
  }

  fuzzing::note("loaded " + std::to_string(loaded.roots.size()) + " root objects");
  // As Engine::loadSceneNow: adopt every root, then onCreate in file order.
  std::vector<engine::Object*> roots;
  for (auto& r : loaded.roots) roots.push_back(&e.world().adopt(std::move(r), nullptr, false));
  for (engine::Object* r : roots)
    if (r->alive()) e.world().runCreate(*r);
  // A copy of the first root, whose references into itself point at the copy.
  if (!roots.empty() && roots.front()->alive()) e.instantiate(*roots.front());

  e.step(kFrame);
  e.step(kFrame);
  // Then a second in the longest frames the desktop allows, so that waits, delayed calls
  // and tweens of the first second come due.
  for (int i = 0; i < 4; ++i) e.step(0.25);
  clearEverything(e);
  return 0;
}
