#include "app/desktop/autoplay.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "app/desktop/frontend.h"
#include "app/runner/options.h"
#include "app/runner/session.h"
#include "flow/GameManager.h"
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
  Album(Frontend& frontend, app::Session& session, fs::path folder)
      : frontend_(frontend), session_(session), folder_(std::move(folder)) {}

  bool enabled() const { return !folder_.empty(); }
  const fs::path& folder() const { return folder_; }
  int written() const { return written_; }

  void afterFrame(engine::Engine& e) {
    if (!enabled()) return;
    const bool held = session_.pointerHeld();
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
    const ViewRect& v = frontend_.window().view();
    if (session_.pointerHeld())
      drawFinger(frontend_.window().renderer(), session_.pointerScreen(), true, static_cast<float>(v.h) / 800.f);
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
    std::fprintf(stderr, "nail-salon: [t=%.3f] %s\n", session_.engine().now(), path.string().c_str());
  }

  Frontend& frontend_;
  app::Session& session_;
  fs::path folder_;
  Picture kept_;
  bool wasHeld_ = false;
  int written_ = 0;
};

// Frame times of an unpaced run, all of them and those in which the child paints.
struct Timings {
  std::vector<double> all, painting;
  static double mean(const std::vector<double>& v) {
    double t = 0;
    for (double x : v) t += x;
    return v.empty() ? 0 : t / static_cast<double>(v.size());
  }
  static double pick(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
  }
  void print() const {
    std::printf("bench: visit frames=%zu frame_ms mean=%.3f p95=%.3f max=%.3f\n", all.size(), mean(all), pick(all, 0.95),
                pick(all, 1.0));
    std::printf("bench: painting frames=%zu frame_ms mean=%.3f p95=%.3f max=%.3f\n", painting.size(), mean(painting),
                pick(painting, 0.95), pick(painting, 1.0));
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

}  // namespace

int runAutoplay(app::Session& session, Frontend& frontend, const app::Options& options, bool offscreen) {
  engine::Engine& engine = session.engine();
  fs::path folder;
  if (!pictureFolder(options, offscreen, folder)) return 1;
  Album album(frontend, session, folder);
  // Offscreen the log goes to a file beside the pictures; in the window to stdout, as usual.
  std::ofstream logFile;
  if (offscreen && album.enabled()) {
    logFile.open(folder / "visit.log");
    session.output = [&](const std::string& line) { logFile << line << '\n'; };
    std::fprintf(stderr, "nail-salon: playing the visit %s offscreen; pictures go to %s\n", options.script.c_str(),
                 folder.string().c_str());
  }
  auto stepAfter = session.afterFrame;
  session.afterFrame = [&](engine::Engine& e) {
    if (stepAfter) stepAfter(e);
    album.afterFrame(e);
  };
  if (!session.open()) {
    std::fprintf(stderr, "%s\n", session.outcome().message.c_str());
    return 1;
  }

  bool closed = false;
  if (offscreen) {
    while (session.stepScript()) frontend.pump(false);
  } else if (options.benchFrames > 0) {
    // Unpaced: every frame drawn and presented as soon as the last one is, and timed.
    Timings timings;
    SDL_Renderer* renderer = frontend.window().renderer();
    bool running = true;
    for (int i = 0; running && i < options.benchFrames; ++i) {
      const Clock::time_point t = Clock::now();
      if (!frontend.pump(false)) {
        closed = true;
        break;
      }
      running = session.stepScript();
      frontend.present();  // the frame before, made while this step ran
      frontend.draw();
      const ViewRect& v = frontend.window().view();
      drawFinger(renderer, session.pointerScreen(), session.pointerHeld(), static_cast<float>(v.h) / 800.f);
      frontend.submit();
      if (i == 0) frontend.openAudio();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
      if (i == 0) continue;  // the first frame makes the first pictures
      timings.all.push_back(ms);
      if (session.pointerHeld() && GameManager::Instance().paintingFlag && engine.sceneName() == "decorationScene")
        timings.painting.push_back(ms);
    }
    timings.print();
    if (running && !closed) {
      std::fprintf(stderr, "nail-salon: stopped after %d frames, %.1f s into the visit\n", options.benchFrames, engine.now());
      return 0;
    }
  } else {
    SDL_Renderer* renderer = frontend.window().renderer();
    const Clock::time_point start = Clock::now();
    long long ran = 0;  // frames behind us, counted from `start` at the session's frame duration
    double origin = 0;  // seconds of the clock at which `ran` was last rebased
    bool running = true, first = true;
    while (running) {
      if (!frontend.pump(false)) {
        closed = true;
        break;
      }
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      long long due = static_cast<long long>((elapsed - origin) / session.frameDuration());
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
        running = session.stepScript();
        ++ran;
      }
      frontend.present();
      frontend.draw();
      const ViewRect& v = frontend.window().view();
      drawFinger(renderer, session.pointerScreen(), session.pointerHeld(), static_cast<float>(v.h) / 800.f);
      frontend.submit();
      if (first) frontend.openAudio();
      first = false;
    }
  }

  if (!closed) frontend.present();  // the last frame drawn
  const app::ScriptOutcome& outcome = session.outcome();
  if (closed) {
    std::fprintf(stderr, "nail-salon: the window was closed at %.1f s of the visit\n", engine.now());
    return 0;
  }
  if (outcome.exitCode() != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "nail-salon: the visit went wrong at %.1f s: %s\n", engine.now(), outcome.message.c_str());
    album.finish(engine);
    return 1;
  }
  album.finish(engine);
  if (album.enabled())
    std::fprintf(stderr, "nail-salon: the visit is over after %.1f s of game time; %d pictures in %s\n", engine.now(),
                 album.written(), folder.string().c_str());
  else
    std::fprintf(stderr, "nail-salon: the visit is over after %.1f s of game time\n", engine.now());
  return 0;
}

}  // namespace salon::desktop
