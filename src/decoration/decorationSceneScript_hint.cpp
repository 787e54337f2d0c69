// The pointing hand's gesture: a nail to choose in the hand view, then on the nail at work
// a colour to pick and the nail to brush, and an item of each stage's panel; a stage with
// its choice made (the nail brushed, an item put on) leaves the hand to the glowing next.
#include "decoration/Mask_Script.h"
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "flow/PressCue.h"
#include "platform/collider.h"
#include "platform/ui.h"

namespace salon {

namespace {

// The panel is up (past half-way from closed to open).
bool panelUp(engine::Engine& e, const char* name) {
  const engine::Object* panel = e.find(name);
  return panel && panel->transform().localPosition().y >
                      (decorationSceneScript::kPanelOpenY + decorationSceneScript::kPanelClosedY) / 2;
}

// The panel's first button that answers a press.
engine::Object* firstChoice(engine::Engine& e, const char* name) {
  const engine::Object* panel = e.find(name);
  if (!panel) return nullptr;
  for (const auto& child : panel->children())
    if (const auto* b = child->get<engine::Button>(); b && b->interactable && child->activeInHierarchy())
      return child.get();
  return nullptr;
}

// Some dot of the nail's paint area already carries the chosen colour.
bool brushed(engine::Engine& e, const engine::Object* area, const engine::Sprite* colour) {
  const auto* paint = area ? area->get<Mask_Script>() : nullptr;
  if (!paint || !colour) return false;
  for (const engine::Object* dot : e.findWithTag(paint->Tag_String))
    if (const auto* r = dot->get<engine::SpriteRenderer>(); r && r->sprite == *colour) return true;
  return false;
}

template <class T>
const T* at(const std::vector<T>& list, int number) {
  return number >= 1 && number <= static_cast<int>(list.size()) ? &list[static_cast<size_t>(number) - 1] : nullptr;
}

}  // namespace

std::optional<Gesture> decorationSceneScript::hint() {
  engine::Engine& e = engine();
  if (!nailAtWork_) {
    for (auto& nail : nailButtons)
      if (nail && answersPress(*nail)) return Gesture{Gesture::Kind::tap, nail.get()};
    return std::nullopt;
  }
  if (iterationNumber == 0 && panelUp(e, kColoursPanel)) {
    if (!GameManager::Instance().paintingFlag) {
      if (engine::Object* colour = firstChoice(e, kColoursPanel)) return Gesture{Gesture::Kind::tap, colour};
      return std::nullopt;
    }
    // Once the nail carries the colour, the way on is the glowing next button.
    const auto* area = at(maskColliders, *nailAtWork_);
    if (brushed(e, area ? area->get() : nullptr, at(nailsDotCollection, GameManager::Instance().nailSelectedColor)))
      return std::nullopt;
    const auto* plate = at(nails_WITH_Mask, *nailAtWork_);
    if (plate && *plate) return Gesture{Gesture::Kind::rub, nullptr, glm::vec2((*plate)->transform().position()), 0.5f};
    return std::nullopt;
  }
  if (iterationNumber >= 1 && iterationNumber <= kItemKindCount && !isDone) {
    const char* panel = kItemKinds[iterationNumber - 1].panel;
    if (panelUp(e, panel))
      if (engine::Object* item = firstChoice(e, panel)) return Gesture{Gesture::Kind::tap, item};
  }
  return std::nullopt;
}

}  // namespace salon
