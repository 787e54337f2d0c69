#pragma once
// What the three test ad networks share: events with subscribers, requests, rewards,
// show results, banner sizes and places.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ref.h"

namespace engine {

enum class AdNetworkId { Primary, Secondary, Video };
constexpr const char* networkName(AdNetworkId n) {
  return n == AdNetworkId::Secondary ? "secondary" : n == AdNetworkId::Video ? "video" : "primary";
}

// Who raised an ad event: the network, the kind of ad, its number and its unit.
struct AdSender {
  std::string network;  // "primary", "secondary", "video"
  std::string kind;     // "banner", "interstitial", "rewarded video", "placement"
  int id = 0;           // per network set, in creation order (0: the one rewarded-video object)
  std::string unit;     // unit, placement or game identifier, as the game passed it
  // "primary interstitial #3 \"unit\"", the way trace lines name an ad.
  std::string label() const;
};

struct AdEventArgs {};
struct AdFailedToLoadEventArgs {
  std::string message;
};
struct Reward {
  std::string type;
  double amount = 0;
};

// A request for an ad, to any of the three networks (the video network takes it when it
// is initialised). Only the child-directed tag is modelled; nothing that names the device
// or the player is ever part of one.
struct AdRequest {
  bool childDirected = false;
};
// How a trace line names it: "child-directed" or "plain request".
std::string requestText(const AdRequest& r);

enum class BannerSize { Standard, Smart };
enum class BannerPlace { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
enum class BannerEdge { Top, Bottom };
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

const char* bannerSizeName(BannerSize s);    // "standard", "smart"
const char* bannerPlaceName(BannerPlace p);  // "top", "bottom", "top-left", ...
const char* bannerEdgeName(BannerEdge e);    // "top", "bottom"
const char* showResultName(ShowResult r);    // "failed", "skipped", "finished"

// Subscription ids are unique across all events, so one id names one subscription.
int nextAdSubscriptionId();

// An event with any number of subscribers. A subscriber with an owner is never called
// once its owner has been destroyed; one removed during a raise is not called either.
template <class Args>
class AdEvent {
 public:
  using Handler = std::function<void(const AdSender&, const Args&)>;

  int add(Handler handler, const Handled* owner = nullptr) {
    const int id = nextAdSubscriptionId();
    entries_.push_back({id, std::move(handler), owner ? owner->lifeline() : nullptr, owner != nullptr});
    return id;
  }
  bool remove(int id) {
    const auto before = entries_.size();
    std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
    return entries_.size() != before;
  }
  bool has(int id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id && e.live(); });
  }
  // Every subscription held, including those whose owner is gone (dropped at the next raise).
  size_t held() const { return entries_.size(); }
  // Subscribers whose owner (if any) is still alive.
  size_t size() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live(); }));
  }
  void raise(const AdSender& sender, const Args& args) {
    std::erase_if(entries_, [](const Entry& e) { return !e.live(); });
    std::vector<int> ids;
    for (auto& e : entries_) ids.push_back(e.id);
    for (int id : ids) {
      auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
      if (it == entries_.end() || !it->live()) continue;
      Handler fn = it->fn;  // the handler may unsubscribe itself
      fn(sender, args);
    }
  }

 private:
  struct Entry {
    int id;
    Handler fn;
    std::shared_ptr<Lifeline> owner;
    bool hasOwner;
    bool live() const { return !hasOwner || (owner && owner->target); }
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
