/*
 * Turns lists of words into calls on the ad networks and their viewer, and JSON settings into such
 * lists. checkAdWords judges the form of the words and changes nothing; runAdWords calls it first,
 * so the code behind it indexes the words and converts numbers without testing them again. Words
 * about the ad now showing go on to onAdOnScreen, which can still refuse them by what is on
 * screen. loadAdSettings gathers its word lists, checks them all and only then runs them, so a bad
 * file changes no setting.
 */
#include "app/runner/ad_settings.h"

#include "platform/compat/charconv.h"
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/ads/video.h"
#include "platform/codecs.h"

namespace salon::app {

namespace {

using engine::AdEnding;
using engine::AdNetworkId;
using engine::FullScreenAd;

// The whole text has to be the number: "1.5" passes, "1.5s" does not, because parsing stops before
// the end. `out` may have been overwritten even when the answer is false, as with "-3".
bool toSeconds(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = engine::compat::from_chars(b, e, out);
  return !s.empty() && ec == std::errc() && p == e && std::isfinite(out) && out >= 0;
}

// For words that checkAdWords has accepted. The result of the conversion is dropped here, so text
// that is no number would quietly count as 0. Also used for reward amounts.
double seconds(const std::string& checked) {
  double n = 0;
  toSeconds(checked, n);
  return n;
}

// "all" counts as a network, but just for fill, latency and fail. The other settings compare with
// one network's own name, so `ads all reward coins 5` ends as an unknown setting.
bool isNetwork(const std::string& n) { return n == "primary" || n == "secondary" || n == "video" || n == "all"; }

// The networks a checked NETWORK word names ("all": every one).
std::vector<AdNetworkId> networksNamed(const std::string& n) {
  if (n == "primary") return {AdNetworkId::Primary};
  if (n == "secondary") return {AdNetworkId::Secondary};
  if (n == "video") return {AdNetworkId::Video};
  // Whatever is not one of the three names lands here, so a word that skipped the check would act
  // on every network.
  return {AdNetworkId::Primary, AdNetworkId::Secondary, AdNetworkId::Video};
}

// Anything but "failed" and "skipped" counts as finished; checkAdWords is what keeps other words
// out.
engine::ShowResult resultNamed(const std::string& r) {
  return r == "failed" ? engine::ShowResult::Failed
         : r == "skipped" ? engine::ShowResult::Skipped
                          : engine::ShowResult::Finished;
}

// `ads click` with no full-screen ad up: a tap on the one banner on screen.
std::string clickBanner(engine::AdViewer& viewer) {
  const std::vector<engine::BannerOnScreen> banners = viewer.banners();
  if (banners.empty()) return "no ad is on screen to click";
  if (banners.size() > 1) {
    std::string names;
    for (auto& b : banners) names += (names.empty() ? "" : ", ") + b.sender.label();
    return "more than one banner is on screen (" + names + "): `ads click` taps one ad";
  }
  // Exactly one banner is left at this point, so the tap needs no word to say which one is meant.
  viewer.clickBanner(banners.front().sender);
  return {};
}

// What the words do to the ad on screen; the error when it is not the kind they need.
std::string onAdOnScreen(engine::AdNetworks& ads, const std::vector<std::string>& w) {
  engine::AdViewer& viewer = ads.viewer();
  const FullScreenAd* ad = viewer.fullScreen();
  // Has to come before the general refusal below: a click is the one word that still has a target
  // without a full-screen ad. While such an ad is up, the click goes to it and not to a banner.
  if (!ad && w[0] == "click") return clickBanner(viewer);
  if (!ad) return "no full-screen ad is on screen";
  const std::string& a = w[0];
  const std::string onScreen = "the ad on screen (" + ad->sender.label() + ")";
  if (a == "close") {
    viewer.close();
  } else if (a == "skip") {
    if (!ad->isVideo()) return onScreen + " is not a video";
    viewer.skip();
  } else if (a == "click") {
    viewer.click();
  } else if (a == "reward") {
    // Both the network and the look must match, so a primary ad of another look is refused too.
    // The words here are `reward TYPE AMOUNT` with no network in front, hence w[1] and w[2].
    if (ad->sender.network != "primary" || ad->look != FullScreenAd::Look::RewardedVideo)
      return onScreen + " is not the primary rewarded video";
    viewer.endFullScreen({AdEnding::How::WatchedToEnd, engine::Reward{w[1], seconds(w[2])}});
  } else {
    // Only `secondary destroy` is left for this branch, given the words runAdWords sends here. The
    // ad ends with its screen gone and no reward.
    if (ad->sender.network != "secondary") return onScreen + " is not a secondary network's ad";
    viewer.endFullScreen({AdEnding::How::ScreenGone, std::nullopt});
  }
  return {};
}

}  // namespace

// The commands that start with no network name are settled first; after that the first word must
// be a network and the second its setting. The first problem found is the one returned.
std::string checkAdWords(const std::vector<std::string>& w) {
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
  // The message must already be a single word, spaces and all, when it gets here; an empty one
  // passes.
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
      // Stricter than the other durations: "0" gets through toSeconds but is refused by the second
      // test, which reads the n that toSeconds has just set.
      return toSeconds(w[2], n) && n > 0 ? "" : "SECONDS must be a number above 0, got \"" + w[2] + "\"";
    }
  }
  return "unknown setting \"" + s + "\" of the " + a + " network (" + usage + ")";
}

// Checks the words even if the caller did so earlier, because the indexing below depends on it.
std::string runAdWords(engine::AdNetworks& ads, const std::vector<std::string>& w) {
  if (auto err = checkAdWords(w); !err.empty()) return err;
  const std::string& a = w[0];
  if (a == "viewer") {
    if (w[1] == "manual") ads.viewer().setMode(engine::ViewerMode::Manual);
    else if (w[1] == "player") ads.viewer().setMode(engine::ViewerMode::Player);
    else ads.viewer().setCloseAfter(seconds(w[2]));
    return {};
  }
  // Reading w[1] is fine because the check demands a second word after a network name. A bare
  // `reward` acts on the ad on screen, while `primary reward` goes on below and sets the default.
  if (a == "close" || a == "skip" || a == "click" || a == "reward" || (a == "secondary" && w[1] == "destroy"))
    return onAdOnScreen(ads, w);
  const std::string& s = w[1];
  if (s == "fill" || s == "latency" || s == "fail") {
    // One command may touch several networks: `ads all latency 2` sets 2 seconds on each of the
    // three.
    for (AdNetworkId network : networksNamed(a)) {
      if (s == "fill") ads.setFill(network, w[2] == "on");
      else if (s == "latency") ads.setLatency(network, seconds(w[2]));
      else ads.failNextLoad(network, w[2]);
    }
    return {};
  }
  if (a == "primary" && s == "reward") {
    ads.setDefaultReward({w[2], seconds(w[3])});
    return {};
  }
  // The video network's own settings.
  engine::VideoNetwork& video = ads.video();
  // The check lets no other network come this far, so the first word is not looked at again.
  if (s == "ready") video.setReady(w[2], w[3] == "on");
  else if (s == "content")
    video.setContent(w[2], w[3] == "ad" ? engine::PlacementContent::Kind::ShowableAd
                                        : engine::PlacementContent::Kind::Other);
  else if (s == "result") ads.setVideoResult(resultNamed(w[2]));
  else if (s == "length") ads.setVideoLength(seconds(w[2]));
  return {};
}

// Puts the path in front of what loadAdSettings reports. An empty file is an error as well, since
// empty text is not JSON.
std::string loadAdSettingsFile(engine::AdNetworks& ads, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read \"" + path + "\"";
  std::stringstream ss;
  ss << in.rdbuf();
  if (auto err = loadAdSettings(ads, ss.str()); !err.empty()) return path + ": " + err;
  return {};
}

std::string loadAdSettings(engine::AdNetworks& ads, const std::string& text) {
  // The last argument turns exceptions off: malformed text gives a discarded value, tested next.
  // An empty object is accepted and changes nothing.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "not a JSON object";
  std::vector<std::vector<std::string>> commands;
  // Numbers become text again so that they pass through the same check as a script's words. That
  // is where a negative latency is refused; the code below looks only at the JSON type.
  auto number = [](const nlohmann::json& v) { return engine::codec::formatNumber(v.get<double>()); };
  auto expect = [](bool ok, const std::string& what) { return ok ? std::string() : what; };
  for (auto& [section, body] : j.items()) {
    if (!body.is_object()) return "\"" + section + "\" must be an object";
    // The viewer is handled apart because its two keys together make one command, whereas each
    // network setting makes its own.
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
      // Without a mode the viewer closes ads after a time, 1 second unless given: {"seconds": 3}
      // becomes `viewer close-after 3`. The loop above has verified the types, as value() throws
      // on a mode that is not a string. With another mode the seconds are not used, and an unknown
      // mode is left for checkAdWords to refuse.
      const std::string mode = body.value("mode", std::string("close-after"));
      if (mode == "close-after") commands.push_back({"viewer", "close-after", number(body.value("seconds", nlohmann::json(1.0)))});
      else commands.push_back({"viewer", mode});
      continue;
    }
    // Spelled out instead of calling isNetwork, which would let "all" in as a section.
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
        // contains() must come before [], because looking up a missing key in a const JSON object
        // is undefined. The size test refuses extra keys.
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
        // A placement may give either key or both, each becoming a command of its own: {"ready":
        // true} under NAME becomes `video ready NAME on`.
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
  // A separate pass before anything runs: checking and running in one loop would leave the earlier
  // settings applied when a later one is refused.
  for (auto& c : commands)
    if (auto err = checkAdWords(c); !err.empty()) return err;
  // The results can be dropped: the words have passed the check, and none of these commands
  // depends on an ad being on screen.
  for (auto& c : commands) runAdWords(ads, c);
  return {};
}

}  // namespace salon::app
