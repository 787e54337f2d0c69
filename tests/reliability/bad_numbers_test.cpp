// Bad numbers from buttons and bindings. Every bindable operation that takes a number
// (hand, nail, colour, item, jewel, tool, banner position), and the numbers the game
// state hands on to the scenes, tried with 0, -1, one past the end of the list the
// number indexes (read from the scene) and the two extremes of a 32-bit integer.
//
// What a bad number may do is judged against the same action with valid numbers: a run
// with a bad number may change only what every valid number changes (the steps that do
// not depend on the number: the click, the flags), and to the value they agree on. Its
// extra log lines are error lines naming the list and the number, or the lines the game
// gives for that value ("Default Banner"), plus lines every valid number logs too.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ads/BannerPosition.h"
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/camera.h"
#include "platform/codecs.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/frame.h"
#include "washing/washingHandScript.h"

namespace {

using salon::GameManager;
using Snapshot = std::map<std::string, std::string>;

using testing_support::kFrame;

std::string text(glm::vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g", v.x, v.y, v.z);
  return buf;
}
std::string text(glm::quat q) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g %.9g", q.w, q.x, q.y, q.z);
  return buf;
}

// What a run can change that a player or the rest of the game could see: every live
// object (by its place in the hierarchy) with its name, tag, active flag, transform and
// every declared field of every component, the sounds played, the scene, and every
// declared static (the game state among them).
Snapshot snapshot(engine::Engine& e) {
  Snapshot s;
  s["scene"] = e.sceneName();
  s["pending scene"] = e.pendingScene();
  size_t roots = 0;
  std::map<const engine::Object*, std::string> paths;
  e.world().forEach([&](engine::Object& o) {
    std::string path;
    if (const engine::Object* parent = o.parent()) {
      const auto& siblings = parent->children();
      size_t i = 0;
      while (i < siblings.size() && siblings[i].get() != &o) ++i;
      path = paths[parent] + "/" + std::to_string(i);
    } else {
      path = "#" + std::to_string(roots++);
    }
    paths[&o] = path;
    s[path + " name"] = o.name();
    s[path + " tag"] = o.tag();
    s[path + " active"] = o.activeSelf() ? "true" : "false";
    s[path + " position"] = text(o.transform().localPosition());
    s[path + " rotation"] = text(o.transform().localRotation());
    s[path + " scale"] = text(o.transform().localScale());
    const auto& components = o.components();
    for (size_t i = 0; i < components.size(); ++i) {
      engine::Component& c = *components[i];
      if (!c.alive()) continue;
      const std::string base = path + " " + c.typeName() + "[" + std::to_string(i) + "].";
      const engine::Reflection declared = engine::Reflection::of(c);
      for (const auto& f : declared.fields()) s[base + f.name] = f.ref.codec->toText(f.ref.field);
      if (auto* sound = dynamic_cast<engine::AudioSource*>(&c)) s[base + "plays"] = std::to_string(sound->playCount());
    }
  });
  std::string banners;
  for (const auto& b : e.adNetworks().viewer().banners())
    banners += b.sender.label() + " at " + text(glm::vec3(b.center, 0)) + " size " + text(glm::vec3(b.size, 0)) + "; ";
  s["ads banners"] = banners;
  const engine::FullScreenAd* ad = e.adNetworks().viewer().fullScreen();
  s["ads full screen"] = ad ? ad->sender.label() : "";
  for (const auto& [owner, describe] : engine::TypeRegistry::get().allStatics()) {
    const engine::Reflection declared = engine::Reflection::ofStatics(owner);
    for (const auto& f : declared.fields()) s[owner + "." + f.name] = f.ref.codec->toText(f.ref.field);
  }
  return s;
}

// The keys whose values differ, or that only one side has.
std::set<std::string> changed(const Snapshot& a, const Snapshot& b) {
  std::set<std::string> out;
  for (const auto& [k, v] : a)
    if (auto it = b.find(k); it == b.end() || it->second != v) out.insert(k);
  for (const auto& [k, v] : b)
    if (!a.count(k)) out.insert(k);
  return out;
}

std::string valueIn(const Snapshot& s, const std::string& key) {
  auto it = s.find(key);
  return it == s.end() ? "(absent)" : it->second;
}

// Log lines and ad trace lines as multisets: what one run has more of than another.
using Lines = std::map<std::string, int>;
Lines minus(const Lines& a, const Lines& b) {
  Lines out;
  for (const auto& [line, n] : a) {
    auto it = b.find(line);
    const int left = n - (it == b.end() ? 0 : it->second);
    if (left > 0) out[line] = left;
  }
  return out;
}
Lines common(const Lines& a, const Lines& b) {
  Lines out;
  for (const auto& [line, n] : a)
    if (auto it = b.find(line); it != b.end()) out[line] = std::min(n, it->second);
  return out;
}

constexpr const char* kErrorMark = "error: ";

// One game in this process: an engine with its log and ad trace collected.
class Game {
 public:
  Game() : e(engine::EngineConfig{}) {
    e.log().addSink([this](const engine::LogLine& l) {
      log[(l.level == engine::LogLevel::Error ? kErrorMark : "") + l.text]++;
    });
    e.adNetworks().addTraceSink([this](const engine::AdTraceLine& l) { adTrace[l.text]++; });
  }

  void run(double seconds) {
    const double until = e.now() + seconds;
    while (e.now() + 1e-6 < until) e.step(kFrame);
  }

  engine::Component* live(const std::string& type) {
    engine::Component* found = nullptr;
    e.world().forEach([&](engine::Object& o) {
      if (!found && o.activeInHierarchy()) found = engine::findComponent(o, type);
    });
    return found;
  }
  // As a button bound to the operation would call it.
  void call(const std::string& type, const std::string& op, std::optional<int> argument = std::nullopt) {
    engine::Component* c = live(type);
    ASSERT_NE(c, nullptr) << "no live " << type << " in " << e.sceneName();
    ASSERT_EQ(engine::invoke(*c, op, argument), "");
  }
  template <class T>
  T& only(const std::string& type) {
    engine::Component* c = live(type);
    EXPECT_NE(c, nullptr) << "no live " << type;
    return *dynamic_cast<T*>(c);
  }

  void pointerAt(glm::vec2 world, bool held) {
    e.setPointer({e.mainCamera()->worldToScreen({world, 0}), held});
  }
  // Down at `from`, a move to `to` over `seconds`, up: a brush stroke.
  void stroke(glm::vec2 from, glm::vec2 to, double seconds) {
    pointerAt(from, true);
    e.step(kFrame);
    const int steps = std::max(1, static_cast<int>(seconds / kFrame + 0.5));
    for (int i = 1; i <= steps; ++i) {
      pointerAt(from + (to - from) * (static_cast<float>(i) / steps), true);
      e.step(kFrame);
    }
    pointerAt(to, false);
    e.step(kFrame);
  }

  // Before the engine, which may still log while it is taken down.
  Lines log;
  Lines adTrace;
  engine::Engine e;
};

// One action that takes a number, the scene that holds it and what the number indexes.
struct Row {
  std::string name;
  std::string scene;
  std::string type, op;  // the operation tried; empty when the number comes from the game state
  std::vector<std::string> lists;  // what the number indexes: an error line names one of them
  int first = 1;                   // the first valid number
  // The number of valid numbers, read from a loaded scene (lengthScene, else scene).
  std::function<int(Game&)> length;
  std::string lengthScene;
  std::function<void(Game&)> prelude = [](Game&) {};
  // The action with number n; with none, the run the others are measured against.
  // Default: the operation called with n, or not called at all.
  std::function<void(Game&, std::optional<int>)> apply;
  std::function<void(Game&)> followUp = [](Game&) {};
  double seconds = 3;
  std::function<bool(int)> errorFor = [](int) { return true; };  // false: the game gives the behaviour
  std::function<std::vector<std::string>(int)> specLines = [](int) { return std::vector<std::string>{}; };
  std::vector<int> moreBadNumbers;
  // Fields that take the number itself, whatever it is ("GameManager.handSelection").
  std::vector<std::string> ownFields;
  // The valid number a bad one stands for, where the game falls back to one (hand 1).
  std::optional<int> fallback;
  // The valid numbers to measure against, when not every one can act in the prelude's state.
  std::vector<int> references;
};

struct Outcome {
  Snapshot state;
  Lines log;
  Lines adTrace;
};

Outcome play(const Row& row, std::optional<int> n) {
  engine::resetStatics();
  Outcome out;
  {
    Game g;
    GameManager::Instance().handSelection = 1;
    EXPECT_TRUE(g.e.loadSceneNow(row.scene));
    row.prelude(g);
    if (row.apply)
      row.apply(g, n);
    else if (n)
      g.call(row.type, row.op, *n);
    row.followUp(g);
    g.run(row.seconds);
    out.state = snapshot(g.e);
    out.log = g.log;
    out.adTrace = g.adTrace;
  }
  engine::resetStatics();
  return out;
}

int lengthOf(const Row& row) {
  engine::resetStatics();
  int n = 0;
  {
    Game g;
    GameManager::Instance().handSelection = 1;
    EXPECT_TRUE(g.e.loadSceneNow(row.lengthScene.empty() ? row.scene : row.lengthScene));
    n = row.length(g);
  }
  engine::resetStatics();
  return n;
}

std::string show(const Lines& lines) {
  std::string s;
  for (const auto& [line, n] : lines) s += "\n    " + line + (n > 1 ? " (x" + std::to_string(n) + ")" : "");
  return s.empty() ? " none" : s;
}

// ---------------------------------------------------------------- scene steps

salon::decorationSceneScript& decoration(Game& g) {
  return g.only<salon::decorationSceneScript>("decorationSceneScript");
}
void decorationIntro(Game& g) { g.run(2); }
void zoomOnNail1(Game& g) {
  decorationIntro(g);
  g.call("decorationSceneScript", "nailSelectedFun", 1);
  g.run(1.1);
}
void openColours(Game& g) {
  g.call("decorationSceneScript", "applyColorFun");
  g.run(1.1);
}
// Across the middle of nail 1 while the hand is zoomed on it.
void strokeNail1(Game& g) { g.stroke({-0.6f, 1.3f}, {0.6f, 1.3f}, 0.5); }

int nailCount(Game& g) {
  auto& c = decoration(g);
  return static_cast<int>(std::min({c.nailButtons.size(), c.IndicatorLists.size(), c.IndicatorParticles.size(),
                                     c.maskColliders.size(), c.coloredNails.size()}));
}

// The distinct arguments that the scene's sprite buttons pass to an operation.
int boundArguments(Game& g, const std::string& op) {
  std::set<int> seen;
  g.e.world().forEach([&](engine::Object& o) {
    for (auto& c : o.components())
      if (auto* b = dynamic_cast<engine::SpriteButton*>(c.get()))
        for (const engine::Binding* binding : {&b->onPress, &b->onRelease, &b->onClick})
          if (binding->operation == op && binding->argument) seen.insert(*binding->argument);
  });
  return static_cast<int>(seen.size());
}

Row itemRow(const std::string& op, const std::string& list,
            std::vector<engine::Ref<engine::Object>> salon::decorationSceneScript::*member,
            std::vector<std::string> numberFields = {}) {
  Row r;
  for (const std::string& f : numberFields) r.ownFields.push_back("decorationSceneScript." + f);
  r.name = op;
  r.scene = "decorationScene";
  r.type = "decorationSceneScript";
  r.op = op;
  r.lists = {list};
  r.length = [member](Game& g) { return static_cast<int>((decoration(g).*member).size()); };
  r.prelude = zoomOnNail1;
  r.seconds = 1.5;
  return r;
}

std::vector<Row> rows() {
  using salon::decorationSceneScript;
  std::vector<Row> out;
  {
    // The hand goes into the game state; the washing scene reads its pictures with it.
    Row r;
    r.name = "selectionBtnsFun";
    r.scene = "selectionScene";
    r.type = "selectionSceneScript";
    r.op = "selectionBtnsFun";
    r.lists = {"handsSelection_Washing", "handsSelection_Cleaning"};
    r.lengthScene = "handWashingScene";
    r.length = [](Game& g) {
      auto& w = g.only<salon::washingHandScript>("washingHandScript");
      return static_cast<int>(std::min(w.handsSelection_Washing.size(), w.handsSelection_Cleaning.size()));
    };
    r.prelude = [](Game& g) { g.run(1); };
    r.seconds = 6;  // through the loading pass into the washing scene
    r.ownFields = {"GameManager.handSelection"};
    r.fallback = 1;
    out.push_back(r);
  }
  {
    // A number outside the tool table sets the tool and plays the click, nothing more.
    Row r;
    r.name = "toolKitFun";
    r.scene = "handWashingScene";
    r.type = "washingHandScript";
    r.op = "toolKitFun";
    r.lists = {"tools"};
    r.length = [](Game& g) { return boundArguments(g, "toolKitFun"); };
    r.prelude = [](Game& g) { g.run(1); };
    r.seconds = 4.5;  // the remover's whole sequence
    r.errorFor = [](int) { return false; };
    r.ownFields = {"GameManager.selectedTool"};
    r.references = {1, 4, 5};  // the tools of the cleaning half, which the scene opens on
    out.push_back(r);
  }
  {
    Row r;
    r.name = "nailSelectedFun";
    r.scene = "decorationScene";
    r.type = "decorationSceneScript";
    r.op = "nailSelectedFun";
    r.lists = {"nailButtons", "IndicatorLists", "IndicatorParticles", "maskColliders", "coloredNails"};
    r.ownFields = {"GameManager.selectedNailNumber"};
    r.length = nailCount;
    r.prelude = decorationIntro;
    // On through the colours, a stroke of the brush and back to the hand view, which
    // all read the chosen nail again.
    r.followUp = [](Game& g) {
      g.run(1.1);
      openColours(g);
      g.call("decorationSceneScript", "nailPoslishSelected", 1);
      strokeNail1(g);
      g.call("decorationSceneScript", "resetPositionFun");
    };
    r.seconds = 1.5;
    out.push_back(r);
  }
  {
    Row r;
    r.name = "nailPoslishSelected";
    r.scene = "decorationScene";
    r.type = "decorationSceneScript";
    r.op = "nailPoslishSelected";
    r.lists = {"nailsDotCollection", "brushes"};
    r.ownFields = {"GameManager.nailSelectedColor"};
    r.length = [](Game& g) {
      auto& c = decoration(g);
      return static_cast<int>(std::min({c.nailsDotCollection.size(), c.nailsCollection.size(), c.brushes.size()}));
    };
    r.prelude = [](Game& g) {
      zoomOnNail1(g);
      openColours(g);
    };
    r.followUp = strokeNail1;  // the dots the brush reaches take the colour
    r.seconds = 1;
    out.push_back(r);
  }
  out.push_back(itemRow("applyAnimalMask", "animalMasks", &decorationSceneScript::animalMasks, {"animalMaskNumber"}));
  out.push_back(itemRow("applyPatters", "patternMasks", &decorationSceneScript::patternMasks, {"patternMaskNumber"}));
  out.push_back(itemRow("applyExpressions", "expressionMasks", &decorationSceneScript::expressionMasks,
                        {"expressionMaskNumber", "currentMaskNumber"}));
  out.push_back(itemRow("applyStickers", "stickersMasks", &decorationSceneScript::stickersMasks, {"stickerMaskNumber"}));
  out.push_back(itemRow("applyDiamonds", "diamondsMasks", &decorationSceneScript::diamondsMasks,
                        {"diamondMaskNumber", "currentMaskNumber"}));
  out.push_back(itemRow("applyTatoos", "tatoosMasks", &decorationSceneScript::tatoosMasks, {"tatoosMaskNumber"}));
  out.push_back(itemRow("applyJewelery", "jewelery", &decorationSceneScript::jewelery));
  for (const char* op : {"ShowBanner", "Show_Mediation_Banner"}) {
    // Positions are 0-based; any other value is a valid value of the type meaning "none".
    const bool mediation = std::string(op) == "Show_Mediation_Banner";
    Row r;
    r.name = op;
    r.scene = "LoadingScene";
    r.type = "DravikAds";
    r.op = op;
    r.lists = {"BannerPosition"};
    r.first = 0;
    r.length = [mediation](Game&) {
      return mediation ? 2 : static_cast<int>(engine::EnumNames<salon::BannerPosition>::names.size());
    };
    r.prelude = [](Game& g) { g.run(0.1); };
    r.seconds = 1.5;  // banners load after half a second
    r.errorFor = [](int) { return false; };
    r.specLines = [mediation](int) {
      return std::vector<std::string>{mediation ? "Default Mediation Banner" : "Default Banner"};
    };
    if (mediation) r.moreBadNumbers = {static_cast<int>(engine::EnumNames<salon::BannerPosition>::names.size())};
    out.push_back(r);
  }

  // Numbers the game state carries from one scene or step to the next.
  for (const char* scene : {"handWashingScene", "decorationScene"}) {
    const bool washing = std::string(scene) == "handWashingScene";
    Row r;
    r.name = std::string("handSelection_") + scene;
    r.scene = scene;
    r.lists = washing ? std::vector<std::string>{"handsSelection_Washing", "handsSelection_Cleaning"}
                      : std::vector<std::string>{"hands"};
    r.length = [washing](Game& g) {
      if (washing) {
        auto& w = g.only<salon::washingHandScript>("washingHandScript");
        return static_cast<int>(std::min(w.handsSelection_Washing.size(), w.handsSelection_Cleaning.size()));
      }
      return static_cast<int>(decoration(g).hands.size());
    };
    // The scene loaded again with the number in the game state; the first run keeps hand 1.
    r.apply = [scene](Game& g, std::optional<int> n) {
      GameManager::Instance().handSelection = n.value_or(1);
      ASSERT_TRUE(g.e.loadSceneNow(scene));
    };
    r.seconds = 2.5;
    r.ownFields = {"GameManager.handSelection"};
    r.fallback = 1;
    out.push_back(r);
  }
  {
    // Items placed on the chosen nail, copies included, and the return to the hand view.
    Row r;
    r.name = "selectedNailNumber";
    r.scene = "decorationScene";
    r.lists = {"coloredNails", "maskColliders"};
    r.ownFields = {"GameManager.selectedNailNumber"};
    r.length = nailCount;
    r.prelude = zoomOnNail1;
    r.apply = [](Game& g, std::optional<int> n) {
      if (!n) return;
      GameManager::Instance().selectedNailNumber = *n;
      GameManager::Instance().nailSelectedColor = 1;
      g.call("decorationSceneScript", "applyAnimalMask", 1);
      g.call("decorationSceneScript", "applyDiamonds", 1);
      g.call("decorationSceneScript", "applyDiamonds", 1);
      g.call("decorationSceneScript", "resetPositionFun");
    };
    r.seconds = 1.5;
    out.push_back(r);
  }
  {
    // The colour made final on the nail when the hand view comes back with a choice pending.
    // 0 is the colour of a game in which none has been chosen yet: nothing to make final.
    Row r;
    r.name = "nailSelectedColor";
    r.scene = "decorationScene";
    r.lists = {"nailsCollection"};
    r.ownFields = {"GameManager.nailSelectedColor"};
    r.length = [](Game& g) { return static_cast<int>(decoration(g).nailsCollection.size()); };
    r.prelude = zoomOnNail1;
    r.apply = [](Game& g, std::optional<int> n) {
      if (!n) return;
      GameManager::Instance().nailSelectedColor = *n;
      decoration(g).isDone = true;
      g.call("decorationSceneScript", "resetPositionFun");
    };
    r.seconds = 1.5;
    r.errorFor = [](int n) { return n != 0; };
    out.push_back(r);
  }
  {
    // A key of the grown-ups' keypad, 0 to 9, while it asks: a number that is no key is a
    // wrong answer, which closes the panel as a wrong key does.
    Row r;
    r.name = "keyPressed";
    r.scene = "mainScene";
    r.type = "ParentalGate";
    r.op = "keyPressed";
    r.first = 0;
    r.length = [](Game&) { return 10; };
    r.prelude = [](Game& g) {
      g.run(2);
      g.call("mainSceneScript", "rateUs");
    };
    r.seconds = 1;
    r.errorFor = [](int) { return false; };
    out.push_back(r);
  }
  return out;
}

// ---------------------------------------------------------------- the table

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class BadNumbers : public ::testing::TestWithParam<Row> {};

// "Type.field" names a static of Type, or the field of a Type component wherever it sits.
bool isOwnField(const std::string& key, const Row& row) {
  for (const std::string& own : row.ownFields) {
    if (key == own) return true;
    const size_t dot = own.find('.');
    const std::string type = own.substr(0, dot), field = own.substr(dot + 1);
    const std::string tail = "]." + field;
    if (key.find(" " + type + "[") != std::string::npos && key.size() > tail.size() &&
        key.compare(key.size() - tail.size(), tail.size(), tail) == 0)
      return true;
  }
  return false;
}

TEST_P(BadNumbers, DoOnlyWhatEveryValidNumberDoes) {
  const Row& row = GetParam();
  const int length = lengthOf(row);
  ASSERT_GT(length, 0) << row.name << ": the scene holds nothing for the number to index";
  const int end = row.first + length;  // one past the last valid number

  const Outcome control = play(row, std::nullopt);
  ASSERT_EQ(changed(control.state, play(row, std::nullopt).state), std::set<std::string>{})
      << "two runs of the same actions must end the same";

  // Valid numbers: all of them for a short list, else both ends, the second and the middle.
  std::set<int> valid(row.references.begin(), row.references.end());
  if (valid.empty()) {
    valid = {row.first, std::min(row.first + 1, end - 1), row.first + length / 2, end - 1};
    if (length <= 8)
      for (int k = row.first; k < end; ++k) valid.insert(k);
  }
  if (row.fallback) valid.insert(*row.fallback);
  std::map<int, Outcome> refs;
  std::map<int, std::set<std::string>> changes;
  for (int k : valid) {
    SCOPED_TRACE(row.name + "(" + std::to_string(k) + "), a valid number");
    refs[k] = play(row, k);
    changes[k] = changed(control.state, refs[k].state);
    // The run without the action may be the fallback's own run (a scene loaded with hand 1).
    if (k != row.fallback) {
      EXPECT_FALSE(changes[k].empty()) << row.name << "(" << k << ") changed nothing";
    }
    for (const auto& [line, count] : minus(refs[k].log, control.log))
      EXPECT_NE(line.rfind(kErrorMark, 0), 0u) << row.name << "(" << k << "), a valid number, logged " << line;
  }
  // For each thing some valid number changes: the value most valid numbers leave it at
  // (for a thing that belongs to one entry, the value it has when another entry is
  // chosen), and whether they all agree.
  std::set<std::string> someValid;
  for (const auto& [k, keys] : changes) someValid.insert(keys.begin(), keys.end());
  struct Verdict {
    std::optional<std::string> majority;
    bool unanimous = false;
  };
  std::map<std::string, Verdict> verdicts;
  bool numberMatters = false;
  for (const std::string& key : someValid) {
    std::map<std::string, int> votes;
    for (const auto& [k, out] : refs) votes[valueIn(out.state, key)]++;
    Verdict v;
    for (const auto& [value, n] : votes)
      if (2 * n > static_cast<int>(refs.size())) v.majority = value;
    v.unanimous = votes.size() == 1;
    verdicts[key] = v;
    if (!v.unanimous && !isOwnField(key, row)) numberMatters = true;
  }
  ASSERT_TRUE(numberMatters) << row.name << ": every valid number does the same, so a bad one cannot be told apart";

  Lines commonExtra = minus(refs.begin()->second.log, control.log);
  Lines commonMissing = minus(control.log, refs.begin()->second.log);
  Lines commonExtraAds = minus(refs.begin()->second.adTrace, control.adTrace);
  Lines commonMissingAds = minus(control.adTrace, refs.begin()->second.adTrace);
  for (const auto& [k, out] : refs) {
    commonExtra = common(commonExtra, minus(out.log, control.log));
    commonMissing = common(commonMissing, minus(control.log, out.log));
    commonExtraAds = common(commonExtraAds, minus(out.adTrace, control.adTrace));
    commonMissingAds = common(commonMissingAds, minus(control.adTrace, out.adTrace));
  }

  std::set<int> bad{0, -1, end, INT_MIN, INT_MAX};
  bad.insert(row.moreBadNumbers.begin(), row.moreBadNumbers.end());
  for (int b : bad) {
    if (b >= row.first && b < end) continue;  // 0 is a valid banner position
    SCOPED_TRACE(row.name + "(" + std::to_string(b) + ")");
    const Outcome out = play(row, b);

    for (const std::string& own : row.ownFields) {
      const std::string seen = valueIn(out.state, own);
      if (seen != "(absent)") {
        EXPECT_EQ(seen, engine::codec::formatNumber(b)) << own << " does not hold the number";
      }
    }
    // A bad number leaves each thing as it was, or as most valid numbers leave it, or as
    // the number it falls back to does. Where the game gives the behaviour, the steps that
    // every valid number takes are taken too.
    std::set<std::string> keys = changed(control.state, out.state);
    if (!row.errorFor(b))
      for (const auto& [key, v] : verdicts)
        if (v.unanimous && !isOwnField(key, row)) keys.insert(key);
    for (const std::string& key : keys) {
      const std::string seen = valueIn(out.state, key), before = valueIn(control.state, key);
      if (isOwnField(key, row)) {
        EXPECT_EQ(seen, engine::codec::formatNumber(b)) << key << " does not hold the number";
        continue;
      }
      auto it = verdicts.find(key);
      const Verdict v = it == verdicts.end() ? Verdict{before, true} : it->second;
      if (!row.errorFor(b) && v.unanimous) {
        EXPECT_EQ(seen, *v.majority) << key << ": every valid number sets it";
        continue;
      }
      if (seen == before || seen == v.majority) continue;
      // An object every valid number makes (a copy) has no value of before: where each
      // number puts it is its own, and a bad number may leave it where it was made.
      if (before == "(absent)" && !v.unanimous) continue;
      if (row.fallback && seen == valueIn(refs[*row.fallback].state, key)) continue;
      ADD_FAILURE() << "changed " << key << " from " << before << " to " << seen << "; valid numbers leave it at "
                    << (v.majority ? *v.majority : "values of their own");
    }

    Lines extra = minus(out.log, control.log);
    Lines errors;
    for (auto it = extra.begin(); it != extra.end();) {
      if (it->first.rfind(kErrorMark, 0) == 0) {
        errors.insert(*it);
        it = extra.erase(it);
      } else {
        ++it;
      }
    }
    if (row.errorFor(b)) {
      EXPECT_FALSE(errors.empty()) << "no error line";
      const std::string number = std::to_string(b), index = std::to_string(static_cast<long long>(b) - row.first);
      for (const auto& entry : errors) {
        const std::string& line = entry.first;  // clang 14 does not capture a structured binding
        const bool namesList = std::any_of(row.lists.begin(), row.lists.end(),
                                           [&](const std::string& l) { return line.find(l) != std::string::npos; });
        EXPECT_TRUE(namesList) << line << ": names none of the lists the number indexes";
        EXPECT_TRUE(line.find(number) != std::string::npos || line.find(index) != std::string::npos)
            << line << ": names neither the number nor its index";
      }
    } else {
      EXPECT_TRUE(errors.empty()) << "error lines:" << show(errors);
    }
    for (const std::string& line : row.specLines(b)) {
      auto it = extra.find(line);
      if (it == extra.end()) {
        ADD_FAILURE() << "did not log \"" << line << "\"";
        continue;
      }
      if (--it->second == 0) extra.erase(it);
    }
    EXPECT_EQ(minus(extra, commonExtra), Lines{}) << "logged lines no valid number logs:" << show(minus(extra, commonExtra));
    const Lines missing = minus(control.log, out.log);
    EXPECT_EQ(minus(missing, commonMissing), Lines{})
        << "did not log what the run without the action logs:" << show(minus(missing, commonMissing));
    const Lines adsExtra = minus(minus(out.adTrace, control.adTrace), commonExtraAds);
    EXPECT_EQ(adsExtra, Lines{}) << "asked the ad networks for more:" << show(adsExtra);
    const Lines adsMissing = minus(minus(control.adTrace, out.adTrace), commonMissingAds);
    EXPECT_EQ(adsMissing, Lines{}) << "did not ask the ad networks for:" << show(adsMissing);
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, BadNumbers, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

// The table above must cover every operation a binding can call with a number: every
// component type in the scenes and the resource templates, through its declared operations.
TEST(BadNumbersTable, CoversEveryOperationThatTakesANumber) {
  std::set<std::string> found;
  auto collect = [&](engine::Object& o) {
    for (auto& c : o.components()) {
      const engine::Reflection declared = engine::Reflection::of(*c);
      for (const auto& op : declared.operations())
        if (op.takesArgument) found.insert(c->typeName() + "." + op.name);
    }
  };
  const std::filesystem::path data = engine::Assets::defaultDataDir();
  size_t scenes = 0;
  for (const auto& file : std::filesystem::directory_iterator(data / "scenes")) {
    if (file.path().extension() != ".json") continue;
    engine::resetStatics();
    {
      Game g;
      ASSERT_TRUE(g.e.loadSceneNow(file.path().stem().string())) << file.path();
      ++scenes;
      g.e.world().forEach(collect);
      for (const auto& res : std::filesystem::recursive_directory_iterator(data / "resources")) {
        if (res.path().extension() != ".json") continue;
        const std::string path = std::filesystem::relative(res.path(), data / "resources").replace_extension().string();
        if (const engine::Object* t = g.e.loadTemplate(path)) {
          engine::Object& copy = g.e.instantiate(*t);
          g.e.world().forEach([&](engine::Object& o) {
            if (&o == &copy || o.isDescendantOf(&copy)) collect(o);
          });
        }
      }
    }
    engine::resetStatics();
  }
  EXPECT_EQ(scenes, 6u);

  std::set<std::string> tried;
  for (const Row& r : rows())
    if (!r.type.empty()) tried.insert(r.type + "." + r.op);
  // A wait in whole seconds, not an index: its own test below.
  tried.insert("decorationSceneScript.EnableSpinForever");
  EXPECT_EQ(found, tried);
}

// EnableSpinForever waits a number of whole seconds: none, or a negative number, frees
// the spin control in the next frame.
TEST(BadNumbersWait, SpinPauseOfNoneOrNegativeSecondsEndsAtOnce) {
  for (int seconds : {0, -1, INT_MIN}) {
    SCOPED_TRACE(seconds);
    engine::resetStatics();
    {
      Game g;
      GameManager::Instance().handSelection = 1;
      ASSERT_TRUE(g.e.loadSceneNow("decorationScene"));
      g.run(0.5);
      auto& c = decoration(g);
      c.glPlBoolCanRotate(false);
      c.boolCountRotations = true;
      const Lines before = g.log;
      g.call("decorationSceneScript", "EnableSpinForever", seconds);
      g.e.step(kFrame);
      EXPECT_TRUE(c.glPlBoolCanRotate());
      EXPECT_FALSE(c.boolCountRotations);
      const Lines extra = minus(g.log, before);
      for (const auto& [line, n] : extra) EXPECT_NE(line.rfind(kErrorMark, 0), 0u) << line;
    }
    engine::resetStatics();
  }
}

}  // namespace
