#pragma once
// Every request the game makes to an ad network, of each of the three, asks for
// child-directed treatment: this is a game for children, so plain requests are never sent.
#include "platform/ads/ad_types.h"

namespace salon {

inline engine::AdRequest childDirectedRequest() { return engine::AdRequest{true}; }

}  // namespace salon
