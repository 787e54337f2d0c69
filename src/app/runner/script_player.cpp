/*
 * Runs a parsed script against a live session, frame by frame. step() opens the session, creates
 * the runCommands coroutine on first use and resumes it up to its next yield; run() repeats that
 * until the script ends. Commands that take time or input run frames inside the coroutine, the
 * others go through runInstant, and a failure is stored in outcome_ and ends the coroutine. Log,
 * ads and link expectations each have a cursor, so they match lines in order, and releaseLines
 * lets go of lines that no later command will read.
 */
#include "app/runner/script_player.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "app/runner/ad_settings.h"
#include "platform/camera.h"
#include "platform/codecs.h"
#include "platform/collider.h"
#include "platform/pointer.h"
#include "platform/reflect.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace salon::app {

namespace {

// The absolute slack for numbers. Field and JSON comparisons add a relative part to it, object
// properties do not.
constexpr double kTolerance = 0.001;

std::string quote(const std::string& s) { return quoted(s); }

// A value read from an object or a field, with how to compare it.
struct Seen {
  // Number and Angle both use `number` and differ only in how matches() compares them.
  enum class Kind { Number, Angle, Flag, Text } kind = Kind::Text;
  double number = 0;
  bool flag = false;
  std::string text;

  static Seen num(double v, Kind k = Kind::Number) { return {k, v, false, {}}; }
  static Seen yes(bool v) { return {Kind::Flag, 0, v, {}}; }
  static Seen str(std::string s) { return {Kind::Text, 0, false, std::move(s)}; }
  std::string show() const {
    switch (kind) {
      case Kind::Number:
      case Kind::Angle: return engine::codec::formatNumber(number);
      case Kind::Flag: return flag ? "true" : "false";
      case Kind::Text: return asWord(text);
    }
    return text;
  }
};

// Compares `expected` (script text) with `seen`; an expected value of the wrong kind is a script error.
std::string matches(const Seen& seen, const std::string& expected, bool& same) {
  switch (seen.kind) {
    case Seen::Kind::Number:
    case Seen::Kind::Angle: {
      double v = 0;
      if (auto err = engine::codec::parseNumber(expected, v); !err.empty()) return err;
      double d = std::abs(v - seen.number);
      if (seen.kind == Seen::Kind::Angle) {
        // Takes the shorter way round the circle: -10 against 350 differs by 360, which becomes 0
        // and matches, while 1 against 359 differs by 358, which becomes 2 and does not.
        d = std::fmod(d, 360.0);
        d = std::min(d, 360.0 - d);
      }
      same = d <= kTolerance;
      return {};
    }
    case Seen::Kind::Flag: {
      bool v = false;
      if (auto err = engine::codec::parseBool(expected, v); !err.empty()) return err;
      same = v == seen.flag;
      return {};
    }
    case Seen::Kind::Text: same = expected == seen.text; return {};
  }
  return {};
}

// JSON values compared with the number tolerance (vectors, colours, lists of numbers).
bool jsonClose(const nlohmann::json& a, const nlohmann::json& b) {
  // The relative part is taken from `b`, the expected side, so the order of the arguments matters:
  // for 200000 the slack is 2.001.
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>(), y = b.get<double>();
    // formatNumber shows six significant digits: allow for that on large values.
    return std::abs(x - y) <= kTolerance + 1e-5 * std::abs(y);
  }
  // Lists must have the same length and are compared element by element, to any depth.
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!jsonClose(a[i], b[i])) return false;
    return true;
  }
  // Strings, flags, null and objects need exact equality, so numbers inside a JSON object get no
  // tolerance.
  return a == b;
}

std::string withoutSpaces(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

// The kinds compared letter for letter; runExpectValue also writes them through asWord in its
// messages.
bool isTextual(const engine::FieldCodec& codec) {
  const std::string kind = codec.typeName;
  return kind == "string" || kind == "enum" || kind == "sprite" || kind == "clip" || kind == "reference";
}

// Compares a field's text (codec toText) with the expected text, by the field's kind.
std::string fieldMatches(const engine::FieldCodec& codec, const std::string& seen, const std::string& expected,
                         bool& same) {
  // The codec's type name picks the comparison. A returned text means that `expected` cannot be
  // read as that kind, and `same` is then left alone.
  const std::string kind = codec.typeName;
  if (kind == "bool") {
    bool v = false, s = false;
    if (auto err = engine::codec::parseBool(expected, v); !err.empty()) return err;
    // The result is ignored because `seen` comes from the field's own codec, not from the script.
    engine::codec::parseBool(seen, s);
    same = v == s;
    return {};
  }
  if (kind == "number" || kind == "int") {
    double v = 0, s = 0;
    if (auto err = engine::codec::parseNumber(expected, v); !err.empty()) return err;
    engine::codec::parseNumber(seen, s);
    // The slack grows with the expected value, as in jsonClose: 50000 allows a difference of
    // 0.501.
    same = std::abs(v - s) <= kTolerance + 1e-5 * std::abs(v);
    return {};
  }
  if (isTextual(codec)) {
    same = seen == expected;
    return {};
  }
  // Vectors, colours, lists, bindings: as JSON when both sides are, else as text.
  auto a = nlohmann::json::parse(seen, nullptr, false);
  // The false turns exceptions off, so a text that is not JSON comes back as a discarded value and
  // the comparison without blanks takes over.
  auto b = nlohmann::json::parse(expected, nullptr, false);
  if (!a.is_discarded() && !b.is_discarded()) same = jsonClose(a, b);
  else same = withoutSpaces(seen) == withoutSpaces(expected);
  return {};
}

// Reads NAME.PROP; empty on success, else what the object lacks.
std::string readProperty(engine::Object& o, const std::string& prop, Seen& out) {
  using namespace engine;
  // `out` is set only on success. Where several components could answer, the first type tried
  // wins: an object with both a SpriteRenderer and an Image reports the alpha of the
  // SpriteRenderer.
  const Transform& t = o.transform();
  auto lacks = [&](const char* what) { return "no " + std::string(what) + " on " + quote(o.name()); };
  if (prop == "active") out = Seen::yes(o.activeInHierarchy());
  else if (prop == "x") out = Seen::num(t.position().x);
  else if (prop == "y") out = Seen::num(t.position().y);
  else if (prop == "z") out = Seen::num(t.position().z);
  else if (prop == "lx") out = Seen::num(t.localPosition().x);
  else if (prop == "ly") out = Seen::num(t.localPosition().y);
  else if (prop == "lz") out = Seen::num(t.localPosition().z);
  else if (prop == "sx") out = Seen::num(t.localScale().x);
  else if (prop == "sy") out = Seen::num(t.localScale().y);
  else if (prop == "rz") out = Seen::num(t.localEulerAngles().z, Seen::Kind::Angle);
  else if (prop == "tag") out = Seen::str(o.tag());
  else if (prop == "alpha") {
    if (auto* r = o.get<SpriteRenderer>()) out = Seen::num(r->color.a);
    else if (auto* i = o.get<Image>()) out = Seen::num(i->color.a);
    else if (auto* x = o.get<Text>()) out = Seen::num(x->color.a);
    else return lacks("SpriteRenderer, Image or Text");
  } else if (prop == "sprite") {
    const Sprite* s = nullptr;
    if (auto* r = o.get<SpriteRenderer>()) s = &r->sprite;
    else if (auto* i = o.get<Image>()) s = &i->sprite;
    else return lacks("SpriteRenderer or Image");
    // An empty sprite reads as the word none, so `expect NAME.sprite none` checks that there is no
    // picture.
    out = Seen::str(s->empty() ? "none" : s->name);
  } else if (prop == "renderer") {
    if (auto* r = o.get<SpriteRenderer>()) out = Seen::yes(r->enabled());
    else if (auto* i = o.get<Image>()) out = Seen::yes(i->enabled());
    else return lacks("SpriteRenderer or Image");
  } else if (prop == "collider") {
    auto* c = o.get<BoxCollider>();
    if (!c) return lacks("BoxCollider");
    out = Seen::yes(c->enabled());
  } else if (prop == "button") {
    auto* b = o.get<SpriteButton>();
    if (!b) return lacks("SpriteButton");
    out = Seen::yes(b->enabled());
  } else if (prop == "interactable") {
    auto* b = o.get<Button>();
    if (!b) return lacks("Button");
    out = Seen::yes(b->interactable);
  } else if (prop == "fill") {
    auto* i = o.get<Image>();
    if (!i) return lacks("Image");
    out = Seen::num(i->fillAmount());
  } else if (prop == "text") {
    auto* x = o.get<Text>();
    if (!x) return lacks("Text");
    out = Seen::str(x->text);
  } else if (prop == "playing") {
    if (auto* a = o.get<AudioSource>()) out = Seen::yes(a->playing());
    else if (auto* p = o.get<ParticleSystem>()) out = Seen::yes(p->playing());
    else return lacks("AudioSource or ParticleSystem");
  } else {
    return "unknown property " + quote(prop);
  }
  return {};
}

// Field values written by scripts name objects of the scene.
class ScriptValues : public engine::ValueContext {
 public:
  explicit ScriptValues(engine::Engine& e) : e_(e) {}
  // Scripts refer to objects by name, so an id is looked up as one.
  engine::Object* objectById(const std::string& id) override { return objectByName(id); }
  engine::Object* objectByName(const std::string& name) override {
    // The object that find() returns is preferred; findAny() is the fallback, so a value can also
    // name an object that is not active.
    if (engine::Object* o = e_.find(name)) return o;
    return e_.world().findAny(name);
  }
  bool hasSprite(const std::string& name) override { return e_.assets().hasSprite(name); }
  bool hasClip(const std::string& name) override { return e_.assets().hasClip(name); }
  std::string checkOperation(engine::Object& target, const std::string& component,
                             const std::string& operation) override {
    return engine::checkOperation(target, component, operation);
  }

 private:
  engine::Engine& e_;
};

// The live instance of a component type: the first in hierarchy order on an active
// object, else the first on any object.
engine::Component* liveComponent(engine::Engine& e, const std::string& type) {
  // The walk is not cut short: once an active instance is found, the remaining visits return at
  // once. `any` keeps the first instance on an inactive object in case no active one turns up.
  engine::Component* active = nullptr;
  engine::Component* any = nullptr;
  e.world().forEach([&](engine::Object& o) {
    if (active) return;
    if (engine::Component* c = engine::findComponent(o, type)) {
      if (o.activeInHierarchy()) active = c;
      else if (!any) any = c;
    }
  });
  return active ? active : any;
}

std::string names(const std::vector<std::string>& v) {
  std::string s;
  for (auto& n : v) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}

// Where OWNER.FIELD lives: a class's statics or the live instance of a component type.
struct FieldLookup {
  // `field` is looked up in `reflection`, so the two are kept together for as long as the field is
  // used.
  engine::Reflection reflection;
  const engine::FieldRef* field = nullptr;
};

// Statics are searched before the live instance, so they win when a name has both. `known`
// collects the field names of both for the message. A component type with no instance in the scene
// is an error even after its statics have been searched.
std::string lookupField(engine::Engine& e, const std::string& owner, const std::string& member, FieldLookup& out) {
  auto& reg = engine::TypeRegistry::get();
  std::vector<std::string> known;
  if (reg.statics(owner)) {
    out.reflection = engine::Reflection::ofStatics(owner);
    if ((out.field = out.reflection.field(member))) return {};
    for (auto& f : out.reflection.fields()) known.push_back(f.name);
  }
  if (reg.find(owner)) {
    engine::Component* c = liveComponent(e, owner);
    if (!c) return "no live " + owner + " in the scene";
    out.reflection = engine::Reflection::of(*c);
    if ((out.field = out.reflection.field(member))) return {};
    for (auto& f : out.reflection.fields()) known.push_back(f.name);
  }
  return owner + " has no field " + quote(member) + " (fields: " + names(known) + ")";
}

// Does the whole lookup and drops the result, so false can also mean that the component type has
// no live instance at the moment.
bool ownerHasField(engine::Engine& e, const std::string& owner, const std::string& member) {
  auto& reg = engine::TypeRegistry::get();
  if (!reg.statics(owner) && !reg.find(owner)) return false;
  FieldLookup l;
  return lookupField(e, owner, member, l).empty();
}

// OWNER.FIELD or NAME.PROP: a field when the owner has one of that name (or it is no object
// property), else the property of an object. Empty, or what is wrong.
std::string findTarget(engine::Engine& e, const Command& c, FieldLookup& field, engine::Object*& object) {
  // On success `object` is null for a field and set for a property; callers use that to tell the
  // two apart.
  object = nullptr;
  // A field beats a property of the same name. If a component type Foo has a field called text,
  // `Foo.text` is that field while a Foo is live, and otherwise the text of an object called Foo.
  if (!isObjectProperty(c.member) || ownerHasField(e, c.name, c.member))
    return lookupField(e, c.name, c.member, field);
  object = e.world().findAny(c.name);
  return object ? "" : "unknown object " + quote(c.name);
}

// expect log and expect ads: the first line since `cursor` that the command names
// moves the cursor past it. Empty when the expectation holds, else what was seen.
template <class Line>
std::optional<std::string> searchLines(const Command& c, bool none, const KeptLines<Line>& lines, size_t& cursor,
                                       const char* nothingSince) {
  auto hit = [&](const Line& l) { return c.contains ? l.text.find(c.name) != std::string::npos : l.text == c.name; };
  // With the lines a, b, c and the cursor at 0, expecting b moves the cursor to 2, so c can still
  // be matched but a no longer can. The negative forms leave the cursor where it is, so a later
  // expectation can match the lines they looked through.
  for (size_t i = cursor; i < lines.end(); ++i) {
    if (!hit(lines[i])) continue;
    if (none) return quote(lines[i].text) + " at " + stamp(lines[i].time);
    cursor = i + 1;
    return std::nullopt;
  }
  if (none) return std::nullopt;
  const size_t since = lines.end() - cursor;
  if (since == 0) return std::string(nothingSince);
  // The latest few lines since the last match.
  constexpr size_t kShown = 5;
  const size_t first = lines.end() - std::min(since, kShown);
  // With eight lines since the last match the message starts with `3 earlier lines, then` and
  // quotes the last five.
  std::string seen = since > kShown ? std::to_string(since - kShown) + " earlier lines, then " : "";
  for (size_t i = first; i < lines.end(); ++i) seen += (i > first ? ", " : "") + quote(lines[i].text);
  return seen;
}

// One past the last command that reads the lines `reads` picks (0: none does).
size_t reachOf(const Script& script, bool (*reads)(Verb)) {
  // Counts down, so the first hit is the last command of that kind. Returning its index plus one
  // makes `pc_ >= reach` mean that the command is behind, which for 0 holds from the start.
  for (size_t i = script.commands.size(); i > 0; --i)
    if (reads(script.commands[i - 1].verb)) return i;
  return 0;
}
bool readsLog(Verb v) { return v == Verb::ExpectLog || v == Verb::ExpectNoLog; }
bool readsAds(Verb v) { return v == Verb::ExpectAds || v == Verb::ExpectNoAds; }
bool readsLinks(Verb v) { return v == Verb::ExpectLink || v == Verb::ExpectNoLink; }

}  // namespace

ScriptPlayer::ScriptPlayer(Session& session) : session_(session), dt_(session.options().dt) {
  // Asks the session to hold its lines for this player; releaseLines gives them up as the script
  // moves on.
  session_.keepLinesForReader();
}

ScriptPlayer::~ScriptPlayer() {
  // step() still asks the handle whether it is done after the coroutine has ended, so its frame is
  // freed here, whether the script finished or stopped midway.
  if (task_.h) task_.h.destroy();
}

bool ScriptPlayer::loadScript(const std::string& path) {
  // A binary read leaves carriage returns in place; splitWords treats them as blanks outside
  // quotes.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    outcome_ = {ScriptStatus::Error, 0, "cannot read the script " + quote(path)};
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return setScript(ss.str());
}

// Refuses once the coroutine exists, even a finished one, because runCommands holds references
// into script_.commands. After a parse error there are no commands, so the three reaches are 0.
bool ScriptPlayer::setScript(const std::string& text) {
  if (task_.h) return false;  // a running script keeps its lines
  script_ = parseScript(text);
  scripted_ = true;
  logReach_ = reachOf(script_, readsLog);
  adReach_ = reachOf(script_, readsAds);
  linkReach_ = reachOf(script_, readsLinks);
  if (script_.errorLine) {
    outcome_ = {ScriptStatus::Error, script_.errorLine,
                "line " + std::to_string(script_.errorLine) + ": " + script_.error};
    return false;
  }
  return true;
}

// Runs after each resume. A stream is given up for good once the script has ended or pc_ is past
// the last command that reads it; until then only the lines before its cursor go. The cursors are
// not adjusted, so line indexes must stay the same when older lines are dropped.
void ScriptPlayer::releaseLines() {
  const bool ended = outcome_.status != ScriptStatus::Running;
  auto release = [&](auto& lines, size_t cursor, size_t reach) {
    if (ended || pc_ >= reach) lines.stopKeeping();
    else lines.dropBefore(cursor);
  };
  release(session_.logLines(), logCursor_, logReach_);
  release(session_.adLines(), adCursor_, adReach_);
  release(session_.linkLines(), linkCursor_, linkReach_);
}

// Records that the game did not meet an expectation, while error() records that a command could
// not be carried out. Both return false, so a command can end with `return ok || fail(...)`.
bool ScriptPlayer::fail(const Command& c, const std::string& expected, const std::string& seen) {
  outcome_ = {ScriptStatus::Failed, c.line,
              "line " + std::to_string(c.line) + ": expected " + expected + ", seen " + seen};
  return false;
}

bool ScriptPlayer::error(const Command& c, const std::string& what) {
  outcome_ = {ScriptStatus::Error, c.line, "line " + std::to_string(c.line) + ": " + what};
  return false;
}

// The first command when it is a `start`, else null. runCommands does not execute that one: open()
// uses its name as the scene to open, and step() begins behind it.
const Command* ScriptPlayer::leadingStart() const {
  if (!scripted_ || script_.commands.empty() || script_.commands.front().verb != Verb::Start) return nullptr;
  return &script_.commands.front();
}

// step() calls this each time, so seeding is guarded by seeded_; seeding again on each step would
// restart the random sequence. An earlier error, such as a script that did not parse, keeps the
// session from being opened.
bool ScriptPlayer::open() {
  if (outcome_.status == ScriptStatus::Error) return false;
  // The script's own seed, once, before the start scene opens.
  if (script_.seed && !std::exchange(seeded_, true)) engine().random().seed(*script_.seed);
  const Command* start = leadingStart();
  if (start ? session_.open(start->name) : session_.open()) return true;
  if (start) return error(*start, session_.openError());
  outcome_ = {ScriptStatus::Error, 0, session_.openError()};
  return false;
}

// Remembers the position and the button for later moves and releases. Without a pointerWanted
// callback the engine's pointer is set at once; with one, the front end is asked to move it, and
// the coroutine yields without running a frame until pointerAwaited_ is cleared.
void ScriptPlayer::setPointer(glm::vec2 screen, bool held) {
  pointer_ = screen;
  held_ = held;
  if (!pointerWanted) {
    engine().setPointer({screen, held});
    return;
  }
  // Raised before the call: if the callback brought the answer at once, raising it afterwards
  // would leave the coroutine waiting.
  pointerAwaited_ = true;
  pointerWanted(screen, held);
}

// True means that there is more to do. The session has to be open before the resting pointer is
// read and the coroutine made. One resume calls session_.frame at most once, but can run many
// instant commands.
bool ScriptPlayer::step() {
  if (!scripted_ || outcome_.status != ScriptStatus::Running) return false;
  if (!open()) return false;
  if (!task_.h) {
    pc_ = leadingStart() ? 1 : 0;  // the session opened at it
    pointer_ = session_.restingPointer();
    task_ = runCommands();
  }
  if (task_.h.done()) return false;
  task_.h.resume();
  // Comes after the resume, when pc_, the cursors and the outcome are up to date.
  releaseLines();
  return !task_.h.done();
}

int ScriptPlayer::run() {
  while (step()) {
  }
  return outcome_.exitCode();
}

// Screen pixels of a world point, through the main camera.
std::string ScriptPlayer::worldToScreen(glm::vec2 world, glm::vec2& screen) {
  engine::Camera* cam = engine().mainCamera();
  if (!cam) return "no main camera (an active object tagged MainCamera with a Camera) to aim with";
  // Script points have two coordinates and are taken to lie at z = 0.
  screen = cam->worldToScreen(glm::vec3(world, 0));
  return {};
}

std::string ScriptPlayer::screenToWorld(glm::vec2 screen, glm::vec2& world) {
  engine::Camera* cam = engine().mainCamera();
  if (!cam) return "no main camera (an active object tagged MainCamera with a Camera) to aim with";
  world = glm::vec2(cam->screenToWorld(screen));
  return {};
}

// The centre of an active object's UI rectangle or collider (else its position), in screen pixels.
std::string ScriptPlayer::aim(const std::string& name, glm::vec2& screen) {
  engine::Object* o = engine().find(name);
  if (!o) {
    // Tells an object that exists but is inactive from a name that is not in the scene at all.
    if (engine().world().findAny(name)) return "the object " + quote(name) + " is not active";
    return "unknown object " + quote(name);
  }
  // An image on a canvas is aimed at through the pointer's canvas conversion and needs no main
  // camera. An image without a canvas falls through to the world position below.
  if (auto* image = o->get<engine::Image>(); image && image->canvas()) {
    screen = engine().pointer().screenFromCanvas(image->rectCenter());
    return {};
  }
  glm::vec3 world = o->transform().position();
  // The box's centre is local to the object, so a collider set off to one side is hit in its
  // middle and not at the object's origin.
  if (auto* box = o->get<engine::BoxCollider>()) world = o->transform().localToWorld(glm::vec3(box->center, 0));
  return worldToScreen(glm::vec2(world), screen);
}

// The field is looked up anew on each run, since the live instance can change with the scene.
// ScriptValues lets the value name objects, sprites and clips.
bool ScriptPlayer::runSet(const Command& c) {
  FieldLookup f;
  if (auto err = lookupField(engine(), c.name, c.member, f); !err.empty()) return error(c, err);
  ScriptValues ctx(engine());
  if (auto err = f.field->codec->fromText(f.field->field, c.value, ctx); !err.empty())
    return error(c, "bad value for " + c.target + ": " + err);
  return true;
}

bool ScriptPlayer::runCall(const Command& c) {
  engine::Component* target = liveComponent(engine(), c.name);
  if (!target) return error(c, "no live " + c.name + " in the scene");
  engine::Reflection r = engine::Reflection::of(*target);
  const engine::OperationEntry* op = r.operation(c.member);
  if (!op) {
    std::vector<std::string> known;
    for (auto& o : r.operations()) known.push_back(o.name);
    return error(c, c.name + " has no operation " + quote(c.member) + " (operations: " + names(known) + ")");
  }
  // An argument for an operation that takes none is refused. A missing argument is not an error
  // here: it reaches the operation as an empty optional.
  if (c.argument && !op->takesArgument) return error(c, c.target + " takes no argument");
  op->op(*target, c.argument);
  return true;
}

// Picks the stream by verb and hands over that stream's own cursor, so matching a log line uses up
// no ads or link lines.
bool ScriptPlayer::runExpectLines(const Command& c) {
  const bool none = c.verb == Verb::ExpectNoLog || c.verb == Verb::ExpectNoAds || c.verb == Verb::ExpectNoLink;
  auto expect = [&](const auto& lines, size_t& cursor, const std::string& kind, const char* nothingSince) {
    const std::string what = (none ? "no " : "") + kind + (c.contains ? " ~" : " ") + quote(c.name);
    const auto seen = searchLines(c, none, lines, cursor, nothingSince);
    // An empty `seen` means that the expectation held; otherwise it is the text shown as what was
    // seen.
    return !seen || fail(c, what, *seen);
  };
  if (readsAds(c.verb)) return expect(session_.adLines(), adCursor_, "ads line", "no ads line since the last match");
  if (readsLinks(c.verb)) return expect(session_.linkLines(), linkCursor_, "link", "no link since the last match");
  return expect(session_.logLines(), logCursor_, "log", "no line logged since the last match");
}

bool ScriptPlayer::runExpectValue(const Command& c) {
  FieldLookup f;
  engine::Object* o = nullptr;
  if (auto err = findTarget(engine(), c, f, o); !err.empty()) return error(c, err);
  if (!o) {
    const std::string seen = f.field->codec->toText(f.field->field);
    bool same = false;
    if (auto err = fieldMatches(*f.field->codec, seen, c.value, same); !err.empty())
      return error(c, "bad value for " + c.target + ": " + err);
    if (same) return true;
    // Texts and names as a script writes them; numbers, vectors and lists as they are.
    const bool textual = isTextual(*f.field->codec);
    return fail(c, c.target + " " + (textual ? asWord(c.value) : c.value), textual ? asWord(seen) : seen);
  }
  Seen seen;
  // A missing component is a failed expectation, while an expected value that cannot be parsed is
  // a script error.
  if (auto missing = readProperty(*o, c.member, seen); !missing.empty()) return fail(c, c.target + " " + asWord(c.value), missing);
  bool same = false;
  if (auto err = matches(seen, c.value, same); !err.empty()) return error(c, "bad value for " + c.target + ": " + err);
  const bool textual = seen.kind == Seen::Kind::Text;
  return same || fail(c, c.target + " " + (textual ? asWord(c.value) : c.value), seen.show());
}

bool ScriptPlayer::runPrint(const Command& c) {
  FieldLookup f;
  engine::Object* o = nullptr;
  if (auto err = findTarget(engine(), c, f, o); !err.empty()) return error(c, err);
  std::string value;
  if (!o) {
    value = f.field->codec->toText(f.field->field);
  } else {
    Seen seen;
    const std::string missing = readProperty(*o, c.member, seen);
    // A missing component is printed in brackets and the script goes on. Texts are printed bare,
    // without the quotes that show() may add.
    value = !missing.empty() ? "(" + missing + ")" : seen.kind == Seen::Kind::Text ? seen.text : seen.show();
  }
  session_.print(stamp(engine().now()) + " print: " + c.target + " = " + value);
  return true;
}

bool ScriptPlayer::runAds(const Command& c) {
  if (auto err = runAdWords(engine().adNetworks(), c.words); !err.empty()) return error(c, err);
  return true;
}

bool ScriptPlayer::runStart(const Command& c) {
  const std::string err = session_.loadScene(c.name);
  return err.empty() || error(c, err);
}

// The commands that run no frame themselves. False means that outcome_ has been set and the script
// has to end.
bool ScriptPlayer::runInstant(const Command& c) {
  switch (c.verb) {
    // Only a `start` after the first command gets here, since open() has already used a leading
    // one.
    case Verb::Start: return runStart(c);
    case Verb::Set: return runSet(c);
    // Holds from the next frame on, and for the step count of later timed moves.
    case Verb::Dt: dt_ = c.seconds; return true;
    case Verb::Call: return runCall(c);
    case Verb::Ads: return runAds(c);
    case Verb::Reach:
      engine().setReachability(c.name == "none"      ? engine::Reachability::None
                               : c.name == "carrier" ? engine::Reachability::Carrier
                                                     : engine::Reachability::Local);
      return true;
    case Verb::ExpectLog:
    case Verb::ExpectNoLog:
    case Verb::ExpectAds:
    case Verb::ExpectNoAds:
    case Verb::ExpectLink:
    case Verb::ExpectNoLink: return runExpectLines(c);
    case Verb::ExpectScene:
      return engine().sceneName() == c.name || fail(c, "scene " + c.name, engine().sceneName());
    case Verb::ExpectValue: return runExpectValue(c);
    case Verb::ExpectCountTag:
    case Verb::ExpectCountName: {
      const size_t n = c.verb == Verb::ExpectCountTag ? engine().findWithTag(c.name).size()
                                                      : engine().world().countNamed(c.name);
      // The count is turned into a signed number, so a negative N in the script simply does not
      // match.
      return static_cast<long long>(n) == c.count ||
             fail(c, "count " + c.target + " " + std::to_string(c.count), std::to_string(n));
    }
    case Verb::Print: return runPrint(c);
    case Verb::Screenshot: {
      if (!screenshot) return error(c, "screenshot is not supported by the headless runner: run the script without --headless");
      if (auto err = screenshot(c.name); !err.empty()) return error(c, "screenshot " + quote(c.name) + ": " + err);
      return true;
    }
    default: return error(c, "not an instant command");
  }
}

// Each frame is followed by a yield, which gives the caller control between frames. pc_ is a
// member because releaseLines reads it between resumes. Every co_return comes after outcome_ has
// been set to a failure or error; only running off the end of the commands sets Passed.
ScriptPlayer::Task ScriptPlayer::runCommands() {
  for (; pc_ < script_.commands.size(); ++pc_) {
    const Command& c = script_.commands[pc_];
    switch (c.verb) {
      case Verb::WaitSeconds: {
        const double until = engine().now() + c.seconds;
        // If each frame adds 0.25 seconds, `wait 0.6` runs three frames, and `wait 0` runs none.
        // The tolerance keeps rounding in the summed frame times from costing one frame more.
        while (engine().now() + kTimeTolerance < until) {
          session_.frame(dt_);
          co_yield 0;
        }
        break;
      }
      case Verb::WaitFrames:
        for (long long i = 0; i < c.count; ++i) {
          session_.frame(dt_);
          co_yield 0;
        }
        break;
      case Verb::Press:
      case Verb::DownObject:
      case Verb::DownPoint: {
        // held_ is shared by all pointer commands, so a second press without an `up` between is a
        // script error.
        if (held_) {
          error(c, "the pointer is already down (an `up` is missing)");
          co_return;
        }
        glm::vec2 at{0};
        std::string err = c.verb == Verb::DownPoint ? worldToScreen({c.x, c.y}, at) : aim(c.name, at);
        if (!err.empty()) {
          error(c, err);
          co_return;
        }
        setPointer(at, true);
        while (pointerAwaited_) co_yield 0;  // no frame until it is there
        session_.frame(dt_);
        co_yield 0;
        // `press` is a down and an up with a frame for each, so the game sees the pointer held
        // before it is let go. The release uses the same screen point without aiming again, even
        // if the object has moved.
        if (c.verb == Verb::Press) {
          setPointer(at, false);
          while (pointerAwaited_) co_yield 0;  // no frame until it is there
          session_.frame(dt_);
          co_yield 0;
        }
        break;
      }
      case Verb::MoveObject:
      case Verb::MovePoint:
      case Verb::MoveBy: {
        glm::vec2 to{0};
        std::string err;
        if (c.verb == Verb::MoveObject) {
          err = aim(c.name, to);
        } else if (c.verb == Verb::MovePoint) {
          err = worldToScreen({c.x, c.y}, to);
        } else {
          glm::vec2 from{0};
          // The offset is in world units: the pointer's pixel position is turned into a world
          // point, shifted and turned back into pixels.
          err = screenToWorld(pointer_, from);
          if (err.empty()) err = worldToScreen(from + glm::vec2(c.x, c.y), to);
        }
        if (!err.empty()) {
          error(c, err);
          co_return;
        }
        // Start and goal are fixed before the first step, so an object that moves meanwhile is not
        // followed.
        const glm::vec2 from = pointer_;
        // Clamped before the cast: `move X Y 1e300` would not fit a long long.
        const long long steps =
            c.hasSeconds ? static_cast<long long>(std::clamp(std::ceil(c.seconds / dt_ - kTimeTolerance), 1.0, 1e15)) : 1;
        // One second at a dt of 0.25 takes four steps, with k at 0.25, 0.5, 0.75 and 1. Without
        // SECONDS there is a single step straight to the goal. Passing held_ along makes the move
        // a drag while the pointer is down.
        for (long long i = 1; i <= steps; ++i) {
          const float k = static_cast<float>(static_cast<double>(i) / static_cast<double>(steps));
          setPointer(from + (to - from) * k, held_);
          while (pointerAwaited_) co_yield 0;  // no frame until it is there
          session_.frame(dt_);
          co_yield 0;
        }
        break;
      }
      case Verb::Up:
        if (!held_) {
          error(c, "the pointer is not down");
          co_return;
        }
        // Releases where the last pointer command left it.
        setPointer(pointer_, false);
        while (pointerAwaited_) co_yield 0;  // no frame until it is there
        session_.frame(dt_);
        co_yield 0;
        break;
      case Verb::Key:
        engine().pressKey(c.name);
        // Gives the game a frame with the key before the next command runs.
        session_.frame(dt_);
        co_yield 0;
        break;
      default:
        // No yield here, so instant commands in a row all act between the same two frames.
        if (!runInstant(c)) co_return;
        break;
    }
  }
  outcome_.status = ScriptStatus::Passed;
}

}  // namespace salon::app
