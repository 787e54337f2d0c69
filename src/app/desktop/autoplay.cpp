#include "app/desktop/autoplay.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/desktop/frame_times.h"
#include "app/desktop/frontend.h"
#include "app/desktop/geometry.h"
#include "app/desktop/view_canvas.h"
#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "platform/engine.h"

namespace salon::desktop {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Frames run back to back when drawing falls behind; past that the visit slows down
// rather than leaping ahead of the watcher.
constexpr long long kMaxCatchUp = 6;

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Picture = std::unique_ptr<SDL_Surface, FreeSurface>;

// The child's finger: a soft disc where the pointer is, a firmer, smaller one while it
// is held down. `scale` is the view's height over 800 pixels.
void drawFinger(SDL_Renderer* renderer, glm::vec2 at, bool held, float scale) {
  constexpr int kSides = 28;
  auto disc = [&](float radius, SDL_Color inner, SDL_Color outer) {
    std::vector<SDL_Vertex> v;
    std::vector<int> index;
    v.push_back({{at.x, at.y}, inner, {0, 0}});
    for (int i = 0; i <= kSides; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kSides;
      v.push_back({{at.x + radius * std::cos(a), at.y + radius * std::sin(a)}, outer, {0, 0}});
      if (i > 0) index.insert(index.end(), {0, i, i + 1});
    }
    SDL_RenderGeometry(renderer, nullptr, v.data(), static_cast<int>(v.size()), index.data(),
                       static_cast<int>(index.size()));
  };
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  if (held) {
    disc(30 * scale, {255, 255, 255, 40}, {255, 120, 190, 0});
    disc(16 * scale, {255, 255, 255, 230}, {255, 150, 205, 170});
  } else {
    disc(20 * scale, {255, 255, 255, 150}, {255, 170, 215, 60});
  }
}

// The finger where the script's pointer is, at the size of the view.
void drawPointer(Frontend& frontend, const app::ScriptPlayer& script) {
  const ViewRect& v = frontend.window().view();
  const float scale = static_cast<float>(v.h) / 800.f;
  const glm::vec2 at = script.pointerScreen();
  drawFinger(frontend.window().renderer(), at, script.pointerHeld(), scale);
  const int r = static_cast<int>(std::ceil(30 * scale)) + 2;  // the bigger disc's, and a rounding pixel
  frontend.canvas().drawnOver({clampedInt(at.x, -r, v.w + r) - r, clampedInt(at.y, -r, v.h + r) - r, 2 * r, 2 * r});
}

// The drawn view, read back into memory (opaque: the window's alpha means nothing).
Picture capture(SDL_Renderer* renderer, std::string& error) {
  SDL_Rect view{};
  SDL_RenderGetViewport(renderer, &view);
  Picture p(SDL_CreateRGBSurfaceWithFormat(0, std::max(view.w, 1), std::max(view.h, 1), 32, SDL_PIXELFORMAT_ARGB8888));
  if (!p) {
    error = SDL_GetError();
    return nullptr;
  }
  const SDL_Rect all{0, 0, p->w, p->h};
  if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, p->pixels, p->pitch) != 0) {
    error = std::string("cannot read the pixels: ") + SDL_GetError();
    return nullptr;
  }
  for (int y = 0; y < p->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(p->pixels) + y * p->pitch);
    for (int x = 0; x < p->w; ++x) row[x] |= 0xff000000u;
  }
  return p;
}

// A picture of every scene: the frame of the last press made in it (the moment before
// the child leaves it, with everything it did still in view), else its last frame.
class Album {
 public:
  Album(Frontend& frontend, app::ScriptPlayer& script, fs::path folder)
      : frontend_(frontend), script_(script), folder_(std::move(folder)) {}

  bool enabled() const { return !folder_.empty(); }
  const fs::path& folder() const { return folder_; }
  int written() const { return written_; }

  void afterFrame(engine::Engine& e) {
    if (!enabled()) return;
    const bool held = script_.pointerHeld();
    if (held && !wasHeld_) kept_ = snap();
    wasHeld_ = held;
    if (!e.pendingScene().empty()) write(e.sceneName());
  }
  // The scene the visit ends in.
  void finish(engine::Engine& e) {
    if (enabled()) write(e.sceneName());
  }

 private:
  Picture snap() {
    frontend_.drawSettled();  // the real pictures, not stand-ins for those still being made
    if (script_.pointerHeld()) drawPointer(frontend_, script_);
    std::string error;
    Picture p = capture(frontend_.window().renderer(), error);
    if (!p) std::fprintf(stderr, "nail-salon: autoplay: %s\n", error.c_str());
    return p;
  }
  void write(const std::string& scene) {
    Picture p = kept_ ? std::move(kept_) : snap();
    kept_.reset();
    if (!p) return;
    char name[160];
    std::snprintf(name, sizeof name, "%02d-%s.png", written_ + 1, scene.c_str());
    const fs::path path = folder_ / name;
    if (IMG_SavePNG(p.get(), path.string().c_str()) != 0) {
      std::fprintf(stderr, "nail-salon: autoplay: cannot write %s: %s\n", path.string().c_str(), IMG_GetError());
      return;
    }
    ++written_;
    std::fprintf(stderr, "nail-salon: [t=%.3f] %s\n", script_.session().engine().now(), path.string().c_str());
  }

  Frontend& frontend_;
  app::ScriptPlayer& script_;
  fs::path folder_;
  Picture kept_;
  bool wasHeld_ = false;
  int written_ = 0;
};

// The last thing the script's pointer did, and in which frame.
class PointerWatch {
 public:
  void see(const app::ScriptPlayer& script, int frame) {
    const bool held = script.pointerHeld();
    const glm::vec2 at = script.pointerScreen();
    if (held != held_)
      action_ = held ? "press" : "release";
    else if (at != at_)
      action_ = held ? "drag" : "move";
    else
      return;
    held_ = held;
    at_ = at;
    frame_ = frame;
  }
  std::string describe(int frame) const {
    if (frame_ < 0) return "none";
    char text[96];
    std::snprintf(text, sizeof text, "%s at %.0f,%.0f %d frames before", action_, at_.x, at_.y, frame - frame_);
    return text;
  }

 private:
  bool held_ = false;
  glm::vec2 at_{0};
  const char* action_ = "none";
  int frame_ = -1;
};

// One timed frame and what the game was doing in it.
struct FrameNote {
  double ms = 0, stepMs = 0, drawMs = 0;  // the whole frame; the engine step (a scene load too); the drawing
  double waitedMs = 0;                    // of the drawing, waiting for pictures it could not leave out
  double rasterMs = 0, takeInMs = 0;      // of the drawing, making pictures and taking in the workers' ones
  int frame = 0;
  double gameTime = 0;
  uint64_t pictures = 0, requested = 0;  // pictures taken in as textures in it; sizes put on the workers
  int rebuilds = 0;                       // kept pictures of sprites made again in it (render targets)
  int moved = 0;                          // masked groups drawn from their pictures moved (a zoom)
  std::string scene, step, pointer;
};

// Where one frame's time went, small enough to keep for every frame of a visit.
struct FrameParts {
  float ms = 0, step = 0, draw = 0, waited = 0, raster = 0, takeIn = 0;
  bool rebuilt = false;  // kept pictures of sprites made again in it
  uint16_t scene = 0;    // into Timings::scenes

  // What took most of it.
  const char* kind() const {
    const float drawing = draw - waited - raster - takeIn;
    const std::pair<float, const char*> parts[] = {{step, "engine step"},
                                                   {waited, "waiting for pictures"},
                                                   {raster, "making pictures"},
                                                   {takeIn, "taking in pictures"},
                                                   {drawing, rebuilt ? "drawing, groups made again" : "drawing"},
                                                   {ms - step - draw, "present and pump"}};
    return std::max_element(std::begin(parts), std::end(parts),
                            [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
  }
};

// Frame times of an unpaced run, all of them and those in which the child paints, and
// the slowest frames with what the game was doing in them.
struct Timings {
  static constexpr size_t kWorst = 5;
  FrameTimes all, painting;
  std::vector<FrameNote> worst;  // slowest first
  std::vector<FrameParts> parts;     // every frame's, in order
  std::vector<std::string> scenes;  // the scenes (or changes) frames were in, as FrameParts name them

  uint16_t sceneIndex(const std::string& scene) {
    auto at = std::find(scenes.begin(), scenes.end(), scene);
    if (at != scenes.end()) return static_cast<uint16_t>(at - scenes.begin());
    if (scenes.size() >= UINT16_MAX) return UINT16_MAX - 1;  // not met: a visit has a handful
    scenes.push_back(scene);
    return static_cast<uint16_t>(scenes.size() - 1);
  }
  // The slowest hundredth of the frames, counted by scene and by what took most of each.
  void printSlowestHundredth() const {
    if (parts.empty()) return;
    std::vector<FrameParts> slow = parts;
    const size_t n = std::max<size_t>(1, slow.size() / 100);
    std::partial_sort(slow.begin(), slow.begin() + static_cast<std::ptrdiff_t>(n), slow.end(),
                      [](const FrameParts& a, const FrameParts& b) { return a.ms > b.ms; });
    slow.resize(n);
    struct Group {
      std::string scene;
      const char* kind;
      size_t count = 0;
      double ms = 0;
    };
    std::vector<Group> groups;
    for (const FrameParts& f : slow) {
      const std::string& scene = f.scene < scenes.size() ? scenes[f.scene] : "?";
      const char* kind = f.kind();
      auto g = std::find_if(groups.begin(), groups.end(),
                            [&](const Group& g) { return g.scene == scene && std::string(g.kind) == kind; });
      if (g == groups.end()) g = groups.insert(groups.end(), Group{scene, kind});
      ++g->count;
      g->ms += f.ms;
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.count > b.count; });
    std::printf("bench: slowest hundredth frames=%zu from_ms=%.3f\n", n, static_cast<double>(slow.back().ms));
    for (const Group& g : groups)
      std::printf("bench: slowest hundredth count=%zu mean_ms=%.3f scene=%s kind=\"%s\"\n", g.count,
                  g.ms / static_cast<double>(g.count), g.scene.c_str(), g.kind);
  }

  bool isWorst(double ms) const { return worst.size() < kWorst || ms > worst.back().ms; }
  void note(FrameNote n) {
    auto at = std::find_if(worst.begin(), worst.end(), [&](const FrameNote& w) { return n.ms > w.ms; });
    worst.insert(at, std::move(n));
    if (worst.size() > kWorst) worst.pop_back();
  }
  void print() const {
    std::printf("bench: visit frames=%zu frame_ms mean=%.3f p95=%.3f p99=%.3f max=%.3f\n", all.ms.size(), all.mean(),
                all.pick(0.95), all.pick(0.99), all.pick(1.0));
    std::printf("bench: painting frames=%zu frame_ms mean=%.3f p95=%.3f max=%.3f\n", painting.ms.size(),
                painting.mean(), painting.pick(0.95), painting.pick(1.0));
    for (size_t i = 0; i < worst.size(); ++i) {
      const FrameNote& w = worst[i];
      std::printf(
          "bench: worst %zu ms=%.3f step_ms=%.3f draw_ms=%.3f waited_ms=%.3f raster_ms=%.3f take_in_ms=%.3f "
          "pictures=%llu requested=%llu "
          "rebuilds=%d moved=%d frame=%d t=%.2f scene=%s step=\"%s\" pointer=\"%s\"\n",
          i + 1, w.ms, w.stepMs, w.drawMs, w.waitedMs, w.rasterMs, w.takeInMs, static_cast<unsigned long long>(w.pictures),
          static_cast<unsigned long long>(w.requested), w.rebuilds, w.moved, w.frame, w.gameTime,
          w.scene.c_str(), w.step.c_str(), w.pointer.c_str());
    }
    printSlowestHundredth();
  }
};

// --shots DIR, made if needed; offscreen without it, a new temporary folder.
bool pictureFolder(const app::Options& options, bool offscreen, fs::path& out) {
  std::error_code ec;
  if (!options.shots.empty()) {
    out = options.shots;
    fs::create_directories(out, ec);
    if (ec) {
      std::fprintf(stderr, "nail-salon: cannot make the folder %s: %s\n", options.shots.c_str(), ec.message().c_str());
      return false;
    }
    return true;
  }
  if (!offscreen) return true;  // in the window: pictures only when asked for
  std::string pattern = (fs::temp_directory_path(ec) / "nail-salon-visit-XXXXXX").string();
  if (ec || !mkdtemp(pattern.data())) {
    std::fprintf(stderr, "nail-salon: cannot make a folder for the pictures under the temporary folder\n");
    return false;
  }
  out = pattern;
  return true;
}

// How a visit stopped: at the end of the script, at the last frame timed, or with the
// window closed.
enum class Ending { Played, Stopped, Closed };

Ending playOffscreen(app::ScriptPlayer& script, Frontend& frontend) {
  while (script.step()) frontend.pump(false);
  return Ending::Played;
}

// Unpaced: every frame drawn and presented as soon as the last one is, and timed.
Ending playTimed(app::ScriptPlayer& script, Frontend& frontend, int frames, const Visit& visit) {
  engine::Engine& engine = script.session().engine();
  auto msFrom = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
  Timings timings;
  PointerWatch pointer;
  bool running = true, closed = false;
  for (int i = 0; running && i < frames; ++i) {
    const Clock::time_point t = Clock::now();
    if (!frontend.pump(false)) {
      closed = true;
      break;
    }
    const std::string scene = engine.sceneName();  // the one this frame starts in
    const SpriteCache::Stats before = frontend.sprites().stats();
    const Clock::time_point stepStart = Clock::now();
    running = script.step();
    const double stepMs = msFrom(stepStart);
    pointer.see(script, i);
    frontend.present();  // the frame before, made while this step ran
    const Clock::time_point drawStart = Clock::now();
    frontend.draw();
    drawPointer(frontend, script);
    frontend.submit();
    const double drawMs = msFrom(drawStart);
    if (i == 0) frontend.openAudio();
    const double ms = msFrom(t);
    if (i == 0) continue;  // the first frame makes the first pictures
    timings.all.ms.push_back(ms);
    if (script.pointerHeld() && visit.painting && visit.painting(engine)) timings.painting.ms.push_back(ms);
    const std::string now = engine.sceneName();
    const std::string where = now == scene ? now : scene + " -> " + now;
    const auto f = [](double v) { return static_cast<float>(v); };
    timings.parts.push_back({f(ms), f(stepMs), f(drawMs), f(frontend.waitedMs()), f(frontend.sprites().rasterizedMs()),
                             f(frontend.sprites().takenInMs()),
                             frontend.scene().stats().maskedRebuilds + frontend.scene().stats().runRebuilds > 0,
                             timings.sceneIndex(where)});
    if (timings.isWorst(ms)) {
      const SpriteCache::Stats after = frontend.sprites().stats();
      timings.note({ms, stepMs, drawMs, frontend.waitedMs(), frontend.sprites().rasterizedMs(),
                    frontend.sprites().takenInMs(), i, engine.now(), after.rasterized - before.rasterized,
                    after.requested - before.requested,
                    frontend.scene().stats().maskedRebuilds + frontend.scene().stats().runRebuilds,
                    frontend.scene().stats().maskedMoved,
                    where, visit.step ? visit.step(engine) : "", pointer.describe(i)});
    }
  }
  timings.print();
  return closed ? Ending::Closed : running ? Ending::Stopped : Ending::Played;
}

// At the pace of real time, at the script's frame duration.
Ending playPaced(app::ScriptPlayer& script, Frontend& frontend) {
  const Clock::time_point start = Clock::now();
  long long ran = 0;  // frames behind us, counted from `start` at the script's frame duration
  double origin = 0;  // seconds of the clock at which `ran` was last rebased
  bool running = true, first = true;
  while (running) {
    if (!frontend.pump(false)) return Ending::Closed;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Clamped before the conversion: past the catch-up it is rebased anyway, and a tiny
    // frame duration would put more frames behind us than a count holds.
    const double limit = static_cast<double>(ran + kMaxCatchUp + 1);
    const double behind = (elapsed - origin) / script.frameDuration();
    long long due = static_cast<long long>(behind < limit ? behind : limit);
    if (due - ran > kMaxCatchUp) {  // a stall: carry on from here, not from where we were
      origin = elapsed;
      ran = 0;
      due = 1;
    }
    if (due <= ran) {
      SDL_Delay(1);
      continue;
    }
    while (ran < due && running) {
      running = script.step();
      ++ran;
    }
    frontend.present();
    frontend.draw();
    drawPointer(frontend, script);
    frontend.submit();
    if (first) frontend.openAudio();
    first = false;
  }
  return Ending::Played;
}

// Opens the visit, plays it and says how it went.
int playVisit(app::ScriptPlayer& script, Frontend& frontend, const app::Options& options, bool offscreen,
              const Visit& visit, Album& album) {
  if (!script.open()) {
    app::printProblem(script.outcome().message);
    return 1;
  }
  engine::Engine& engine = script.session().engine();
  const Ending ending = offscreen                ? playOffscreen(script, frontend)
                        : options.benchFrames > 0 ? playTimed(script, frontend, options.benchFrames, visit)
                                                  : playPaced(script, frontend);
  if (ending == Ending::Stopped) {
    std::fprintf(stderr, "nail-salon: stopped after %d frames, %.1f s into the visit\n", options.benchFrames, engine.now());
    return 0;
  }
  if (ending == Ending::Closed) {
    std::fprintf(stderr, "nail-salon: the window was closed at %.1f s of the visit\n", engine.now());
    return 0;
  }
  frontend.present();  // the last frame drawn
  const app::ScriptOutcome& outcome = script.outcome();
  if (outcome.exitCode() != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "nail-salon: the visit went wrong at %.1f s: %s\n", engine.now(), outcome.message.c_str());
    album.finish(engine);
    return 1;
  }
  album.finish(engine);
  if (album.enabled())
    std::fprintf(stderr, "nail-salon: the visit is over after %.1f s of game time; %d pictures in %s\n", engine.now(),
                 album.written(), album.folder().string().c_str());
  else
    std::fprintf(stderr, "nail-salon: the visit is over after %.1f s of game time\n", engine.now());
  return 0;
}

}  // namespace

int runAutoplay(app::ScriptPlayer& script, Frontend& frontend, const app::Options& options, bool offscreen,
                const Visit& visit) {
  app::Session& session = script.session();
  fs::path folder;
  if (!pictureFolder(options, offscreen, folder)) return 1;
  Album album(frontend, script, folder);
  // Offscreen the log goes to a file beside the pictures; in the window to stdout, as usual.
  if (offscreen && album.enabled()) {
    // Kept by the output itself: the session may still log after the visit.
    auto logFile = std::make_shared<std::ofstream>(folder / "visit.log");
    session.output = [logFile](const std::string& line) { *logFile << line << '\n'; };
    std::fprintf(stderr, "nail-salon: playing the visit %s offscreen; pictures go to %s\n", options.script.c_str(),
                 folder.string().c_str());
  }
  // The album sees every frame of the visit, and only those.
  const auto before = session.afterFrame;
  session.afterFrame = [&](engine::Engine& e) {
    if (before) before(e);
    album.afterFrame(e);
  };
  const int code = playVisit(script, frontend, options, offscreen, visit, album);
  session.afterFrame = before;
  return code;
}

}  // namespace salon::desktop
