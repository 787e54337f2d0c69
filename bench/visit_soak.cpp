// The long soak: the shipped visit played again and again through the session and the
// script player, headless or with the offscreen front end drawing, and the memory at
// the first frame of every title. After the first visit it should stay flat.
//
//   visit_soak [--visits N] [--frontend [--draw-every K]]
//
// Prints a line per visit and a last line with the growth after the first visit, for
// tools/bench_table.py. Exit 1 when the visit does not play through.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "support/memory.h"
#include "support/visits.h"

#ifdef SALON_HAS_DESKTOP
#include "app/desktop/frontend.h"
#endif

namespace {

using testing_support::Memory;

struct Settings {
  int visits = 200;
  bool frontend = false;
  int drawEvery = 1;
};

struct Title {
  double time = 0;
  Memory memory;
  double anonymousMB = 0;  // of the resident memory, what no file backs
  size_t keptLines = 0;    // log and ad lines the session still holds
};

double anonymousResidentMB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::atof(line.c_str() + 8) / 1024;
  return 0;
}

bool parse(int argc, char** argv, Settings& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto number = [&](int& n) {
      if (i + 1 >= argc) return false;
      n = std::atoi(argv[++i]);
      return n > 0;
    };
    if (a == "--visits" && number(out.visits)) continue;
    if (a == "--draw-every" && number(out.drawEvery)) continue;
    if (a == "--frontend") {
      out.frontend = true;
      continue;
    }
    std::fprintf(stderr, "usage: visit_soak [--visits N] [--frontend [--draw-every K]]\n");
    return false;
  }
  return true;
}

// Draws every `every`-th frame and, as autoplay's album does, the frame before each
// scene change with every picture at its size.
#ifdef SALON_HAS_DESKTOP
class Drawn {
 public:
  Drawn(engine::Engine& e, int every) : frontend_(e), every_(every) {}
  bool open() {
    salon::desktop::WindowOptions o;
    o.offscreen = true;
    o.vsync = false;
    std::string error;
    if (frontend_.open(o, error)) return true;
    std::fprintf(stderr, "visit_soak: %s\n", error.c_str());
    return false;
  }
  void afterFrame(engine::Engine& e) {
    frontend_.afterStep(e.dt());
    frontend_.pump(false);
    if (!e.pendingScene().empty()) frontend_.drawSettled();
    else if (++frames_ % every_ == 0) frontend_.draw();
    frontend_.present();
  }

 private:
  salon::desktop::Frontend frontend_;
  int every_;
  long frames_ = 0;
};
#endif

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parse(argc, argv, settings)) return 2;
  salon::app::Options options;
  options.store = ":memory:";
  options.headless = !settings.frontend;
  const std::string script = testing_support::repeatedVisit(salon::app::shippedVisit(options), settings.visits);
  if (script.empty()) {
    std::fprintf(stderr, "visit_soak: cannot read %s\n", salon::app::shippedVisit(options).c_str());
    return 1;
  }
  salon::app::Session session(options);
  session.output = [](const std::string&) {};
  salon::app::ScriptPlayer player(session);
  player.setScript(script);

  std::function<void(engine::Engine&)> draw;
#ifdef SALON_HAS_DESKTOP
  std::unique_ptr<Drawn> drawn;
  if (settings.frontend) {
    salon::desktop::returnBigBuffersToTheSystem();  // as the game does
    drawn = std::make_unique<Drawn>(session.engine(), settings.drawEvery);
    if (!drawn->open()) return 1;
    draw = [&](engine::Engine& e) { drawn->afterFrame(e); };
  }
#else
  if (settings.frontend) {
    std::fprintf(stderr, "visit_soak: built without the desktop front end\n");
    return 2;
  }
#endif

  std::vector<Title> titles;
  std::string scene;
  session.afterFrame = [&](engine::Engine& e) {
    if (draw) draw(e);
    if (e.sceneName() == scene) return;
    scene = e.sceneName();
    if (scene != "mainScene") return;
    const size_t kept = session.logLines().end() - session.logLines().begin() + session.adLines().end() -
                        session.adLines().begin();
    titles.push_back({e.now(), testing_support::memoryNow(), anonymousResidentMB(), kept});
    const Title& t = titles.back();
    std::printf("soak: title %4zu  t=%8.1f s  rss %7.2f MB (anonymous %7.2f)  heap %7.2f MB  kept lines %zu\n",
                titles.size(), t.time, t.memory.rssMB, t.anonymousMB, t.memory.heapMB, t.keptLines);
    std::fflush(stdout);
  };
  if (player.run() != 0) {
    std::fprintf(stderr, "visit_soak: the visit went wrong: %s\n", player.outcome().message.c_str());
    return 1;
  }

  // From the start of the second visit on (the first fills the caches).
  double rss = 0, heap = 0;
  size_t kept = 0;
  for (size_t i = 1; i < titles.size(); ++i) {
    rss = std::max(rss, titles[i].memory.rssMB - titles[1].memory.rssMB);
    heap = std::max(heap, titles[i].memory.heapMB - titles[1].memory.heapMB);
    kept = std::max(kept, titles[i].keptLines);
  }
  std::printf("soak: %s, %d visits: after the first, rss grew at most %.2f MB, heap at most %.2f MB, lines kept at most %zu\n",
              settings.frontend ? "front end" : "headless", settings.visits, rss, heap, kept);
  return 0;
}
