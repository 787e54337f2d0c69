/*
 * Gives the shared ad types the wording used in trace lines, and hands out the subscription ids.
 * The enum switches end in a fallback, so a value outside the enum still yields a valid string.
 */
#include "platform/ads/ad_types.h"

namespace engine {

// One counter serves every event type. It is raised before it is returned, so ids start at 1.
int nextAdSubscriptionId() {
  static int next = 0;
  return ++next;
}

// An id of 0 leaves the number out, as in: primary rewarded video "unit".
std::string AdSender::label() const {
  std::string s = network + " " + kind;
  if (id > 0) s += " #" + std::to_string(id);
  return s + " \"" + unit + "\"";
}

std::string requestText(const AdRequest& r) { return r.childDirected ? "child-directed" : "plain request"; }

const char* bannerSizeName(BannerSize s) { return s == BannerSize::Smart ? "smart" : "standard"; }

const char* bannerPlaceName(BannerPlace p) {
  switch (p) {
    case BannerPlace::Top: return "top";
    case BannerPlace::Bottom: return "bottom";
    case BannerPlace::TopLeft: return "top-left";
    case BannerPlace::TopRight: return "top-right";
    case BannerPlace::BottomLeft: return "bottom-left";
    case BannerPlace::BottomRight: return "bottom-right";
  }
  return "top";
}

const char* bannerEdgeName(BannerEdge e) { return e == BannerEdge::Top ? "top" : "bottom"; }

const char* showResultName(ShowResult r) {
  switch (r) {
    case ShowResult::Failed: return "failed";
    case ShowResult::Skipped: return "skipped";
    case ShowResult::Finished: return "finished";
  }
  return "failed";
}

}  // namespace engine
