#include "app/runner/session.h"

#include <cstdio>
#include <filesystem>

#include "app/runner/ad_settings.h"
#include "app/runner/script.h"
#include "platform/store.h"

namespace salon::app {

std::string stamp(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "[t=%.3f]", seconds);
  return buf;
}

void printProblem(const std::string& message) {
  if (message.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message.c_str());
}

Session::Session(const Options& options) : options_(options) {
  // Buffered (a line at a time on a terminal): a write per line was most of a run's
  // system time. printProblem flushes it before anything goes to stderr, and exit does.
  output = [](const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
  };
  engine::EngineConfig config;
  if (!options_.dataDir.empty()) config.dataDir = options_.dataDir;
  // ":memory:" keeps the store in memory, as SQLite itself spells it.
  if (options_.store == ":memory:") config.storePath.clear();
  else config.storePath = options_.store.empty() ? engine::Store::defaultPath() : options_.store;
  if (options_.freshStore && !config.storePath.empty()) {
    // Only the store's own files: a folder, a device or a link at the path is left for
    // the store to refuse, never erased.
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      const std::string file = config.storePath + suffix;
      if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) std::filesystem::remove(file, ec);
    }
  }
  config.seed = options_.seed;
  config.logSink = [this](const engine::LogLine& line) { onLog(line); };
  engine_ = std::make_unique<engine::Engine>(config);
  for (const std::string& dir : options_.sceneDirs) engine_->assets().addSceneDir(dir);
  setUpAdNetworks(engine_->adNetworks());
  engine_->links().setWatcher([this](const std::string& url) { onLink(url); });
}

void Session::setUpAdNetworks(engine::AdNetworks& ads) {
  // --ads FILE, else the game's config/ads.json if there is one.
  const std::string file =
      options_.adsSettings.empty() ? engine_->assets().dataDir() + "/config/ads.json" : options_.adsSettings;
  if (!options_.adsSettings.empty() || std::filesystem::exists(file))
    if (auto err = loadAdSettingsFile(ads, file); !err.empty()) engine_->log().error("ad settings: " + err);
  ads.addTraceSink([this](const engine::AdTraceLine& line) { onAdTrace(line); });
}

void Session::print(const std::string& line) {
  if (output) output(line);
}

void Session::onLog(const engine::LogLine& line) {
  logLines_.add(line);
  print(stamp(line.time) + " " + engine::levelName(line.level) + ": " + line.text);
}

void Session::onAdTrace(const engine::AdTraceLine& line) {
  adLines_.add(line);
  print(stamp(line.time) + " ads: " + line.text);
}

void Session::onLink(const std::string& url) {
  const LinkLine line{engine_->now(), url};
  linkLines_.add(line);
  print(stamp(line.time) + " link: " + url);
}

std::string Session::loadScene(const std::string& name) {
  if (engine_->loadSceneNow(name)) return {};
  // Names as a script writes them.
  return "cannot load the scene " + quoted(name) + " (see the error line above)";
}

bool Session::open() { return open(options_.scene.empty() ? "LoadingScene" : options_.scene); }

bool Session::open(const std::string& scene) {
  if (opened_) return openError_.empty();
  opened_ = true;
  if (!lineReader_) {  // the window, or a run without a script
    logLines_.stopKeeping();
    adLines_.stopKeeping();
    linkLines_.stopKeeping();
  }
  engine_->setPointer({restingPointer(), false});
  openError_ = loadScene(scene);
  return openError_.empty();
}

void Session::frame(double dt) {
  engine_->step(dt);
  if (afterFrame) afterFrame(*engine_);
}

bool Session::runFor(double seconds) {
  if (!open()) return false;
  while (engine_->now() + kTimeTolerance < seconds) frame(options_.dt);
  return true;
}

}  // namespace salon::app
