/*
 * Ties a button to the readiness of a video placement until its unlock is earned. onStart either
 * unlocks at once from the stored state or adds ShowAd as a press listener; onFrame then refreshes
 * button and icon, and the callback given by ShowAd ends in unlock.
 */
#include "ads/Dravik_Canvas.h"

#include "ads/Unlock.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/video.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace salon {

engine::Image* Dravik_Canvas::iconImage() {
  engine::Image* img = videoIcon ? videoIcon->get<engine::Image>() : nullptr;
  // onFrame comes through here each frame, so the flag keeps a missing icon to one error line per
  // component.
  if (!img && !warned_) {
    engine().log().error("Dravik_Canvas on \"" + object().name() + "\": videoIcon is not an object with an Image");
    warned_ = true;
  }
  return img;
}

void Dravik_Canvas::onStart() {
  myButton = object().get<engine::Button>();
  // Must be read before the first onFrame, which may overwrite the icon with lockIcon.
  if (engine::Image* img = iconImage()) videoIconSprite = img->sprite;
  // The object name is the key, so buttons that share a name share one unlock.
  if (storedUnlock(engine(), object().name())) {
    unlock();
    return;
  }
  if (myButton) listener_ = myButton->addListener([this] { ShowAd(); });  // next to the scene's own bindings
  else engine().log().error("Dravik_Canvas on \"" + object().name() + "\": the object has no Button");
}

void Dravik_Canvas::onFrame() {
  if (!myButton) return;
  myButton->interactable = engine().adNetworks().video().isReady(placementId);
  if (engine::Image* img = iconImage()) img->sprite = myButton->interactable ? videoIconSprite : lockIcon;
}

void Dravik_Canvas::onDestroy() {
  if (listener_ && myButton) myButton->removeListener(listener_);
  listener_ = 0;
}

void Dravik_Canvas::ShowAd() {
  // No readiness test: the button can only be pressed while the placement is ready.
  showUnlockVideo(engine(), placementId, object().name(), [self = engine::Ref<Dravik_Canvas>(this)] {
    // The component may be gone by the time the video ends; the reference then yields null and
    // nothing is touched.
    if (Dravik_Canvas* me = self.get()) me->unlock();
  });
}

void Dravik_Canvas::unlock() {
  if (listener_ && myButton) myButton->removeListener(listener_);
  listener_ = 0;
  engine().destroy(*this);  // no more frame steps: the button is the scene's again
  if (videoIcon) engine().destroy(*videoIcon);
  // The last onFrame may have left the button disabled because no video was ready.
  if (myButton) myButton->interactable = true;
}

void Dravik_Canvas::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("myButton", myButton)
      .field("videoIcon", videoIcon)
      .field("videoIconSprite", videoIconSprite)
      .field("lockIcon", lockIcon)
      .field("placementId", placementId);
}

SALON_COMPONENT(Dravik_Canvas);

}  // namespace salon
