/*
 * Covers the area between two corner objects with copies of the controller's paint dot, then
 * recolours dots of its own tag as they enter its trigger. The corners are read once at start and
 * the grid is built from those stored positions. The dot and its colour pictures come from
 * decorationSceneScript, whose instance must be set before onStart runs, and the chosen colour
 * comes from GameManager.
 */
#include "decoration/Mask_Script.h"

#include <string>

#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene_query.h"

namespace salon {

void Mask_Script::onCreate() {
  engine().log().info("Hello");
  instance = this;
}

void Mask_Script::onStart() {
  if (!start_point || !end_point) {
    engine().log().error("Mask_Script on \"" + object().name() + "\": start_point or end_point is not set");
    return;
  }
  start_axis = start_point->transform().position();
  end_axis = end_point->transform().position();
  instantiate_fun();
}

void Mask_Script::instantiate_fun() {
  decorationSceneScript* controller = decorationSceneScript::instance.get();
  engine::Object* dot = controller ? controller->maskk.get() : nullptr;
  if (!dot) {
    engine().log().error("Mask_Script on \"" + object().name() + "\": no paint dot (maskk) to copy");
    return;
  }
  // Without a zoom_obj or its sprite mask the grid is still built, only unclipped.
  engine::SpriteMask* clip = zoom_obj ? zoom_obj->get<engine::SpriteMask>() : nullptr;
  // Single-precision sums, as the grid has always been laid out.
  float y = start_axis.y;
  int row = 0;
  // Rows run downwards and columns to the right, so start_point must lie above and to the left of
  // end_point or no dot is made. The end is excluded: x from 0 to 0.2 gives columns at 0, 0.075
  // and 0.15.
  while (y > end_axis.y) {
    int column = 0;
    for (float x = start_axis.x; x < end_axis.x; x += kDotStep) {
      engine::Object& copy = engine().instantiate(*dot);
      copy.transform().setPosition({x, y, 0});
      copy.transform().setRotation(glm::quat(1, 0, 0, 0));
      if (zoom_obj) copy.setParent(zoom_obj.get(), true);
      // Each dot gets its own name (area, row, column) so that one dot can be looked at from outside.
      copy.setName(object().name() + "_" + std::to_string(row) + "_" + std::to_string(column));
      // The area's own tag: a brush on this nail leaves the dots of every other nail alone.
      copy.setTag(Tag_String);
      // The polish stays inside the nail's outline.
      if (clip)
        if (auto* r = copy.get<engine::SpriteRenderer>()) {
          r->mask = clip;
          r->maskInteraction = engine::MaskInteraction::insideMask;
        }
      ++column;
    }
    y -= kDotStep;
    ++row;
  }
}

void Mask_Script::onTriggerEnter(engine::BoxCollider& other) {
  engine::Object& dot = other.object();
  if (dot.tag() != Tag_String) return;
  decorationSceneScript* controller = decorationSceneScript::instance.get();
  if (!controller) return;
  // The colour is read at the moment of contact, so a dot entering again after a new choice takes
  // the new colour.
  const engine::Sprite* sprite = engine::SceneQuery(*this).entry(
      controller->nailsDotCollection, GameManager::Instance().nailSelectedColor, "decorationSceneScript.nailsDotCollection");
  if (!sprite) return;
  if (auto* r = dot.get<engine::SpriteRenderer>()) r->sprite = *sprite;
  // The dot's own mask follows its picture, so both keep the same shape.
  if (auto* m = dot.get<engine::SpriteMask>()) m->sprite = *sprite;
}

void Mask_Script::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("start_point", start_point)
      .field("end_point", end_point)
      .field("start_axis", start_axis)
      .field("end_axis", end_axis)
      .field("Tag_String", Tag_String)
      .field("zoom_obj", zoom_obj)
      .field("ch", ch);
  d.op("instantiate_fun", &Mask_Script::instantiate_fun);
}

SALON_COMPONENT(Mask_Script);
SALON_STATICS_RESET(Mask_Script, [] { Mask_Script::instance.reset(); });

}  // namespace salon
