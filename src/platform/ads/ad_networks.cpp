#include "platform/ads/ad_networks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/ads/primary.h"
#include "platform/ads/secondary.h"
#include "platform/ads/video.h"
#include "platform/codecs.h"
#include "platform/engine.h"
#include "platform/pointer.h"

namespace engine {

namespace {
constexpr double kTimeTolerance = 1e-6;

bool toSeconds(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return !s.empty() && ec == std::errc() && p == e && std::isfinite(out) && out >= 0;
}

bool isNetwork(const std::string& n) { return n == "primary" || n == "secondary" || n == "video" || n == "all"; }

const char* endingText(AdEnding::How how) {
  switch (how) {
    case AdEnding::How::Closed: return "closed";
    case AdEnding::How::Skipped: return "skipped";
    case AdEnding::How::WatchedToEnd: return "watched to the end";
    case AdEnding::How::ScreenGone: return "screen gone without a close";
  }
  return "closed";
}

// The form of a command, without applying it. Empty when it is well formed.
std::string checkWords(const std::vector<std::string>& w) {
  const std::string usage =
      "expected `ads NETWORK fill on|off`, `ads NETWORK latency SECONDS`, `ads NETWORK fail \"MESSAGE\"`, "
      "`ads video ready|content PLACEMENT ...`, `ads video result failed|skipped|finished`, "
      "`ads viewer manual|player|close-after SECONDS`, `ads close`, `ads skip`, `ads click`, "
      "`ads reward TYPE AMOUNT` or `ads secondary destroy`";
  if (w.empty()) return usage;
  const std::string& a = w[0];
  double n = 0;
  if (a == "close" || a == "skip" || a == "click") return w.size() == 1 ? "" : "expected `ads " + a + "`";
  if (a == "reward") {
    if (w.size() != 3) return "expected `ads reward TYPE AMOUNT`";
    return toSeconds(w[2], n) ? "" : "AMOUNT must be a number of 0 or more, got \"" + w[2] + "\"";
  }
  if (a == "viewer") {
    if (w.size() == 2 && (w[1] == "manual" || w[1] == "player")) return "";
    if (w.size() == 3 && w[1] == "close-after")
      return toSeconds(w[2], n) ? "" : "SECONDS must be a number of 0 or more, got \"" + w[2] + "\"";
    return "expected `ads viewer manual`, `ads viewer player` or `ads viewer close-after SECONDS`";
  }
  if (!isNetwork(a)) return "unknown ad network or command \"" + a + "\" (" + usage + ")";
  if (w.size() < 2) return "expected `ads " + a + " SETTING VALUE...`";
  const std::string& s = w[1];
  if (s == "fill") {
    if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return "expected `ads " + a + " fill on|off`";
    return "";
  }
  if (s == "latency") {
    if (w.size() != 3) return "expected `ads " + a + " latency SECONDS`";
    return toSeconds(w[2], n) ? "" : "SECONDS must be a number of 0 or more, got \"" + w[2] + "\"";
  }
  if (s == "fail") return w.size() == 3 ? "" : "expected `ads " + a + " fail \"MESSAGE\"`";
  if (a == "secondary" && s == "destroy") return w.size() == 2 ? "" : "expected `ads secondary destroy`";
  if (a == "primary" && s == "reward") {
    if (w.size() != 4) return "expected `ads primary reward TYPE AMOUNT`";
    return toSeconds(w[3], n) ? "" : "AMOUNT must be a number of 0 or more, got \"" + w[3] + "\"";
  }
  if (a == "video") {
    if (s == "ready") {
      if (w.size() != 4 || (w[3] != "on" && w[3] != "off")) return "expected `ads video ready PLACEMENT on|off`";
      return "";
    }
    if (s == "content") {
      if (w.size() != 4 || (w[3] != "ad" && w[3] != "other")) return "expected `ads video content PLACEMENT ad|other`";
      return "";
    }
    if (s == "result") {
      if (w.size() != 3 || (w[2] != "failed" && w[2] != "skipped" && w[2] != "finished"))
        return "expected `ads video result failed|skipped|finished`";
      return "";
    }
    if (s == "length") {
      if (w.size() != 3) return "expected `ads video length SECONDS`";
      return toSeconds(w[2], n) && n > 0 ? "" : "SECONDS must be a number above 0, got \"" + w[2] + "\"";
    }
  }
  return "unknown setting \"" + s + "\" of the " + a + " network (" + usage + ")";
}

}  // namespace

// ---------------------------------------------------------------- layout

namespace adlayout {

Box primaryBanner(BannerSize size, BannerPlace place) {
  const glm::vec2 s = size == BannerSize::Smart ? glm::vec2(2 * kCanvasHalf.x, 50 * kUnitsPerPoint)
                                                : glm::vec2(320, 50) * kUnitsPerPoint;
  float x = 0;
  if (place == BannerPlace::TopLeft || place == BannerPlace::BottomLeft) x = -kCanvasHalf.x + s.x / 2;
  if (place == BannerPlace::TopRight || place == BannerPlace::BottomRight) x = kCanvasHalf.x - s.x / 2;
  const bool top = place == BannerPlace::Top || place == BannerPlace::TopLeft || place == BannerPlace::TopRight;
  const float y = top ? kCanvasHalf.y - s.y / 2 : -kCanvasHalf.y + s.y / 2;
  return {{x, y}, s};
}

Box secondaryBanner(BannerEdge edge) {
  const glm::vec2 s = glm::vec2(320, 50) * kUnitsPerPoint;
  return {{0, edge == BannerEdge::Top ? kCanvasHalf.y - s.y / 2 : -kCanvasHalf.y + s.y / 2}, s};
}

// The test cards are 10 x 7; the interstitial's own x is drawn 54/100 from its top-right corner.
Box card() { return {{0, 0}, {10, 7}}; }
Box closeButton() { return {{4.468f, 2.732f}, {1.08f, 1.08f}}; }
Box skipButton() { return {{3.6f, -2.85f}, {2.0f, 0.75f}}; }

}  // namespace adlayout

// ---------------------------------------------------------------- hub

AdNetworks::AdNetworks(Engine& engine)
    : engine_(engine),
      primary_(std::make_unique<PrimaryNetwork>(*this)),
      secondary_(std::make_unique<SecondaryNetwork>(*this)),
      video_(std::make_unique<VideoNetwork>(*this)) {}

AdNetworks::~AdNetworks() {
  alive_.reset();  // ad objects the game still holds stop reaching us
  slot_.reset();
  pending_.clear();
  sinks_.clear();
}

double AdNetworks::now() const { return engine_.now(); }

void AdNetworks::post(double delay, std::function<void()> fn) {
  pending_.push_back({now() + std::max(0.0, delay), seq_++, std::move(fn)});
}

AdNetworks::LoadSettings& AdNetworks::networkSettings(const std::string& network) {
  if (network == "secondary") return secondarySettings_;
  if (network == "video") return videoSettings_;
  return primarySettings_;
}

std::string AdNetworks::nextLoadOutcome(const std::string& network) {
  LoadSettings& s = networkSettings(network);
  if (!s.failNext.empty()) {
    std::string message = s.failNext.front();
    s.failNext.erase(s.failNext.begin());
    return message;
  }
  return s.fill ? std::string() : std::string("No fill");
}

void AdNetworks::step() {
  const double t = now();
  const uint64_t before = seq_;  // what is posted while delivering waits for the next frame
  std::vector<Pending> due;
  std::vector<Pending> later;
  for (auto& p : pending_) (p.seq < before && p.due <= t + kTimeTolerance ? due : later).push_back(std::move(p));
  pending_ = std::move(later);
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& p : due) p.fn();
  if (slot_ && viewer_ == ViewerMode::CloseAfter && t + kTimeTolerance >= slot_->ad.shownAt + closeAfter_)
    endFullScreen({AdEnding::How::WatchedToEnd, std::nullopt});
}

bool AdNetworks::present(FullScreenAd ad, std::function<void(const AdEnding&)> onEnd, std::function<void()> onClick) {
  if (slot_) return false;
  slot_ = Slot{std::move(ad), std::move(onEnd), std::move(onClick)};
  pressed_ = PointerTarget::None;
  return true;
}

void AdNetworks::endFullScreen(const AdEnding& ending) {
  if (!slot_) return;
  Slot s = std::move(*slot_);
  slot_.reset();
  pressed_ = PointerTarget::None;
  std::string text = "viewer: " + s.ad.sender.label() + " " + endingText(ending.how);
  if (ending.reward) text += ", reward " + ending.reward->type + " " + codec::formatNumber(ending.reward->amount);
  trace(text);
  if (s.onEnd) s.onEnd(ending);
}

double AdNetworks::videoRemaining() const {
  if (!slot_ || !slot_->ad.isVideo()) return 0;
  return std::max(0.0, slot_->ad.shownAt + slot_->ad.length - now());
}

AdNetworks::PointerTarget AdNetworks::targetAt(glm::vec2 p) const {
  if (!slot_) return PointerTarget::None;
  const bool video = slot_->ad.isVideo();
  const bool ended = video && videoRemaining() <= kTimeTolerance;
  if ((!video || ended) && adlayout::closeButton().contains(p)) return PointerTarget::Close;
  if (video && !ended && adlayout::skipButton().contains(p)) return PointerTarget::Skip;
  if (adlayout::card().contains(p)) return PointerTarget::Card;
  return PointerTarget::None;
}

bool AdNetworks::takePointer(const FrameInput& input) {
  if (!slot_) return false;
  const glm::vec2 p = engine_.pointer().canvasPoint(input.pointerScreen);
  if (input.pointerDown) pressed_ = targetAt(p);
  if (input.pointerUp) {
    const PointerTarget released = targetAt(p);
    const PointerTarget pressed = std::exchange(pressed_, PointerTarget::None);
    if (released == pressed) {
      switch (released) {
        case PointerTarget::Close:
          trace("viewer: presses close");
          endFullScreen({slot_->ad.isVideo() ? AdEnding::How::WatchedToEnd : AdEnding::How::Closed, std::nullopt});
          break;
        case PointerTarget::Skip:
          trace("viewer: presses skip");
          endFullScreen({AdEnding::How::Skipped, std::nullopt});
          break;
        case PointerTarget::Card:
          trace("viewer: clicks " + slot_->ad.sender.label());
          if (slot_->onClick) slot_->onClick();
          break;
        case PointerTarget::None: break;
      }
    }
  }
  return true;
}

void AdNetworks::setViewer(ViewerMode mode, double closeAfterSeconds) {
  viewer_ = mode;
  closeAfter_ = closeAfterSeconds;
}

int AdNetworks::addTraceSink(std::function<void(const AdTraceLine&)> sink) {
  sinks_.emplace_back(nextSink_, std::move(sink));
  return nextSink_++;
}

void AdNetworks::removeTraceSink(int id) {
  std::erase_if(sinks_, [&](auto& s) { return s.first == id; });
}

void AdNetworks::trace(const std::string& text) {
  const AdTraceLine line{now(), text};
  for (size_t i = 0; i < sinks_.size(); ++i) sinks_[i].second(line);
}

std::vector<BannerOnScreen> AdNetworks::banners() const {
  std::vector<BannerOnScreen> out;
  for (auto& b : primary_->banners())
    if (b->visible()) {
      const auto box = adlayout::primaryBanner(b->size(), b->place());
      out.push_back({b->sender(), box.center, box.size});
    }
  for (auto& b : secondary_->banners())
    if (b->visible()) {
      const auto box = adlayout::secondaryBanner(b->edge());
      out.push_back({b->sender(), box.center, box.size});
    }
  return out;
}

// ---------------------------------------------------------------- settings and commands

std::string AdNetworks::checkCommand(const std::vector<std::string>& words) { return checkWords(words); }

std::string AdNetworks::applyNetworkSetting(const std::string& network, const std::vector<std::string>& w) {
  LoadSettings& s = networkSettings(network);
  const std::string& what = w[1];
  if (what == "fill") {
    s.fill = w[2] == "on";
    trace(network + ": fill " + w[2]);
  } else if (what == "latency") {
    toSeconds(w[2], s.latency);
    trace(network + ": latency " + codec::formatNumber(s.latency) + " s");
  } else if (what == "fail") {
    s.failNext.push_back(w[2]);
    trace(network + ": the next load fails with \"" + w[2] + "\"");
  }
  return {};
}

std::string AdNetworks::command(const std::vector<std::string>& w) {
  if (auto err = checkWords(w); !err.empty()) return err;
  const std::string& a = w[0];
  double n = 0;
  if (a == "viewer") {
    if (w[1] == "manual") setViewer(ViewerMode::Manual, closeAfter_);
    else if (w[1] == "player") setViewer(ViewerMode::Player, closeAfter_);
    else {
      toSeconds(w[2], n);
      setViewer(ViewerMode::CloseAfter, n);
    }
    return {};
  }
  if (a == "close" || a == "skip" || a == "click" || a == "reward" || (a == "secondary" && w[1] == "destroy")) {
    if (!slot_) return "no full-screen ad is on screen";
    const FullScreenAd& ad = slot_->ad;
    if (a == "close") {
      endFullScreen({AdEnding::How::Closed, std::nullopt});
    } else if (a == "skip") {
      if (!ad.isVideo()) return "the ad on screen (" + ad.sender.label() + ") is not a video";
      endFullScreen({AdEnding::How::Skipped, std::nullopt});
    } else if (a == "click") {
      trace("viewer: clicks " + ad.sender.label());
      if (slot_->onClick) slot_->onClick();
    } else if (a == "reward") {
      if (ad.sender.network != "primary" || ad.look != FullScreenAd::Look::RewardedVideo)
        return "the ad on screen (" + ad.sender.label() + ") is not the primary rewarded video";
      toSeconds(w[2], n);
      endFullScreen({AdEnding::How::WatchedToEnd, Reward{w[1], n}});
    } else {
      if (ad.sender.network != "secondary")
        return "the ad on screen (" + ad.sender.label() + ") is not a secondary network's ad";
      endFullScreen({AdEnding::How::ScreenGone, std::nullopt});
    }
    return {};
  }
  const std::string& s = w[1];
  if (s == "fill" || s == "latency" || s == "fail") {
    if (a == "all") {
      for (const char* net : {"primary", "secondary", "video"}) applyNetworkSetting(net, w);
      return {};
    }
    return applyNetworkSetting(a, w);
  }
  if (a == "primary" && s == "reward") {
    toSeconds(w[3], n);
    defaultReward = Reward{w[2], n};
    trace("primary: a rewarded video watched to the end grants " + w[2] + " " + codec::formatNumber(n));
    return {};
  }
  // The video network's own settings.
  if (s == "ready") {
    video_->setReady(w[2], w[3] == "on");
  } else if (s == "content") {
    video_->setContent(w[2], w[3] == "ad" ? PlacementContent::Kind::ShowableAd : PlacementContent::Kind::Other);
  } else if (s == "result") {
    videoResult = w[2] == "failed" ? ShowResult::Failed : w[2] == "skipped" ? ShowResult::Skipped : ShowResult::Finished;
    trace("video: the viewer's result is " + w[2]);
  } else if (s == "length") {
    toSeconds(w[2], videoLength);
    trace("video: videos run " + codec::formatNumber(videoLength) + " s");
  }
  return {};
}

std::string AdNetworks::loadSettingsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read \"" + path + "\"";
  std::stringstream ss;
  ss << in.rdbuf();
  if (auto err = loadSettings(ss.str()); !err.empty()) return path + ": " + err;
  return {};
}

// The file's values become the same commands a script writes, checked the same way.
std::string AdNetworks::loadSettings(const std::string& text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "not a JSON object";
  std::vector<std::vector<std::string>> commands;
  auto number = [](const nlohmann::json& v) { return codec::formatNumber(v.get<double>()); };
  auto expect = [](bool ok, const std::string& what) { return ok ? std::string() : what; };
  for (auto& [section, body] : j.items()) {
    if (!body.is_object()) return "\"" + section + "\" must be an object";
    if (section == "viewer") {
      for (auto& [k, v] : body.items()) {
        if (k == "mode") {
          if (auto e = expect(v.is_string(), "viewer.mode must be a string"); !e.empty()) return e;
        } else if (k == "seconds") {
          if (auto e = expect(v.is_number(), "viewer.seconds must be a number"); !e.empty()) return e;
        } else {
          return "unknown key viewer." + k;
        }
      }
      const std::string mode = body.value("mode", std::string("close-after"));
      if (mode == "close-after") commands.push_back({"viewer", "close-after", number(body.value("seconds", nlohmann::json(1.0)))});
      else commands.push_back({"viewer", mode});
      continue;
    }
    if (section != "primary" && section != "secondary" && section != "video") return "unknown section \"" + section + "\"";
    for (auto& [k, v] : body.items()) {
      const std::string where = section + "." + k;
      if (k == "fill") {
        if (!v.is_boolean()) return where + " must be true or false";
        commands.push_back({section, "fill", v.get<bool>() ? "on" : "off"});
      } else if (k == "latency") {
        if (!v.is_number()) return where + " must be a number";
        commands.push_back({section, "latency", number(v)});
      } else if (k == "fail") {
        if (!v.is_string()) return where + " must be a string";
        commands.push_back({section, "fail", v.get<std::string>()});
      } else if (section == "primary" && k == "reward") {
        if (!v.is_object() || !v.contains("type") || !v["type"].is_string() || !v.contains("amount") ||
            !v["amount"].is_number() || v.size() != 2)
          return where + " must be {\"type\": TEXT, \"amount\": NUMBER}";
        commands.push_back({"primary", "reward", v["type"].get<std::string>(), number(v["amount"])});
      } else if (section == "video" && (k == "result" || k == "length")) {
        if (k == "result" && !v.is_string()) return where + " must be a string";
        if (k == "length" && !v.is_number()) return where + " must be a number";
        commands.push_back({"video", k, k == "result" ? v.get<std::string>() : number(v)});
      } else if (section == "video" && k == "placements") {
        if (!v.is_object()) return where + " must be an object";
        for (auto& [name, p] : v.items()) {
          if (!p.is_object()) return where + "." + name + " must be an object";
          for (auto& [pk, pv] : p.items()) {
            if (pk == "content" && pv.is_string()) commands.push_back({"video", "content", name, pv.get<std::string>()});
            else if (pk == "ready" && pv.is_boolean()) commands.push_back({"video", "ready", name, pv.get<bool>() ? "on" : "off"});
            else return "bad key " + where + "." + name + "." + pk + " (content: \"ad\"|\"other\", ready: true|false)";
          }
        }
      } else {
        return "unknown key " + where;
      }
    }
  }
  for (auto& c : commands)
    if (auto err = checkWords(c); !err.empty()) return err;
  for (auto& c : commands) command(c);
  return {};
}

}  // namespace engine
