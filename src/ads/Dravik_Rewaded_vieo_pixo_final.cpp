/*
 * Locks a scene item behind a rewarded video and shows by its icon whether one is ready. onFrame
 * stores the readiness in adAvailable and onPointerPress acts on that stored value: a press either
 * starts the video, whose callback unlocks the item, or replays a popup animation. onStart goes
 * straight to unlock when one is already stored under the object's name.
 */
#include "ads/Dravik_Rewaded_vieo_pixo_final.h"

#include "ads/Unlock.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/video.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace salon {

engine::SpriteRenderer* Dravik_Rewaded_vieo_pixo_final::iconRenderer() {
  engine::SpriteRenderer* r = videoIcon ? videoIcon->get<engine::SpriteRenderer>() : nullptr;
  // An item with no videoIcon at all is accepted silently; only an icon lacking its renderer is
  // reported, and once, because onFrame asks each frame.
  if (!r && videoIcon && !warned_) {
    engine().log().error("Dravik_Rewaded_vieo_pixo_final on \"" + object().name() +
                         "\": videoIcon has no SpriteRenderer");
    warned_ = true;
  }
  return r;
}

void Dravik_Rewaded_vieo_pixo_final::onStart() {
  itemRenderer = object().get<engine::SpriteRenderer>();
  myBoxCollider = object().get<engine::BoxCollider>();
  // Remembers the scene's own picture before onFrame can replace it with lockIcon.
  if (engine::SpriteRenderer* r = iconRenderer()) videoIconSprite = r->sprite;
  if (storedUnlock(engine(), object().name())) unlock();
}

void Dravik_Rewaded_vieo_pixo_final::onFrame() {
  if (!myBoxCollider) return;
  adAvailable = engine().adNetworks().video().isReady(placementId);
  if (adAvailable) {
    if (engine::SpriteRenderer* r = iconRenderer()) r->sprite = videoIconSprite;
    if (itemRenderer) itemRenderer->color = engine::Color::white(1);
  } else if (engine::SpriteRenderer* r = iconRenderer()) {
    r->sprite = lockIcon;  // the item keeps its colour
  }
}

void Dravik_Rewaded_vieo_pixo_final::onPointerPress() {
  engine().log().info("Clicked");
  // This is the answer of the last onFrame, not a fresh query; without a BoxCollider onFrame
  // returns early and leaves the value as it was.
  if (adAvailable) {
    showUnlockVideo(engine(), placementId, object().name(), [self = engine::Ref<Dravik_Rewaded_vieo_pixo_final>(this)] {
      if (auto* me = self.get()) me->unlock();
    });
    return;
  }
  engine::Animator* popup = RewardedPopUp ? RewardedPopUp->get<engine::Animator>() : nullptr;
  if (!popup) {
    engine().log().error("Dravik_Rewaded_vieo_pixo_final on \"" + object().name() +
                         "\": RewardedPopUp is not an object with an Animator");
    return;
  }
  // From its initial state each time, even while the popup is still playing.
  popup->setEnabled(true);
  popup->reset();
  popup->play("RewardedPop");
}

// Serves both the stored unlock in onStart and the end of a video, so each part it touches is
// optional and tested first.
void Dravik_Rewaded_vieo_pixo_final::unlock() {
  engine().destroy(*this);
  if (itemRenderer) itemRenderer->color = engine::Color::white(1);
  if (videoIcon) engine().destroy(*videoIcon);
  // With the reference dropped, iconRenderer returns null and cannot reach the destroyed icon.
  videoIcon.reset();
  if (myBoxCollider) myBoxCollider->setEnabled(true);
  if (auto* button = object().get<engine::SpriteButton>()) button->setEnabled(true);
}

void Dravik_Rewaded_vieo_pixo_final::describe(engine::Describer& d) {
  Component::describe(d);
  // A described adAvailable lasts only until the next onFrame of an item with a BoxCollider, which
  // overwrites it.
  d.field("itemRenderer", itemRenderer)
      .field("myBoxCollider", myBoxCollider)
      .field("lockIcon", lockIcon)
      .field("RewardedPopUp", RewardedPopUp)
      .field("videoIcon", videoIcon)
      .field("videoIconSprite", videoIconSprite)
      .field("placementId", placementId)
      .field("adAvailable", adAvailable);
}

SALON_COMPONENT(Dravik_Rewaded_vieo_pixo_final);

}  // namespace salon
