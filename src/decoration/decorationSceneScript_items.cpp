// Putting items on the chosen nail.
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/collider.h"

namespace salon {

using engine::EaseCurve;

namespace {

engine::Object* nailPlacement(decorationSceneScript& c) {
  const int nail = GameManager::Instance().selectedNailNumber;
  auto* entry = nail >= 1 && nail <= static_cast<int>(c.coloredNails.size()) ? &c.coloredNails[nail - 1] : nullptr;
  if (!entry || !*entry) {
    c.engine().log().error("decorationSceneScript: coloredNails has no index " +
                           std::to_string(static_cast<long long>(nail) - 1) + " (" +
                           std::to_string(c.coloredNails.size()) + " entries)");
    return nullptr;
  }
  return entry->get();
}

void showItem(engine::Object& item, bool shown) {
  if (auto* r = item.get<engine::SpriteRenderer>()) r->setEnabled(shown);
  if (auto* b = item.get<engine::BoxCollider>()) b->setEnabled(shown);
}

}  // namespace

void decorationSceneScript::tryOn(std::vector<engine::Ref<engine::Object>>& list, int& numberField,
                                  const std::string& tag, int n, const char* listName) {
  playCallout(4);
  play(clickingSound);
  numberField = n;
  isDone = true;
  startRotateFlag = true;
  engine::Ref<engine::Object>* chosen = entry(list, n, listName);
  if (chosen) objectToBeRotated = *chosen;
  for (auto& item : list) {
    if (!item) continue;
    if (item->tag() != tag)
      if (auto* r = item->get<engine::SpriteRenderer>()) r->setEnabled(false);
    setCollider(item.get(), false);
  }
  if (!chosen || !*chosen) return;
  engine::Object& item = **chosen;
  showItem(item, true);
  if (engine::Object* nail = nailPlacement(*this)) {
    item.transform().setPosition(nail->transform().position());
    item.transform().setLocalScale(nail->transform().localScale());
    item.transform().setLocalRotation(nail->transform().localRotation());
  }
}

void decorationSceneScript::putOnFinal(std::vector<engine::Ref<engine::Object>>& list, int& numberField,
                                       const std::string& tag, int n, const char* listName, bool listItemTakesScale) {
  engine::Ref<engine::Object>* chosen = entry(list, n, listName);
  engine::Object* original = chosen ? chosen->get() : nullptr;
  if (original) original->setTag(tag);
  engine::Object* item = original;
  const bool copied = original && n == currentMaskNumber;
  if (copied) {
    engine::Object& copy = engine().instantiate(*original);
    if (engine::Object* holder = named("zoomed_Object")) copy.setParent(holder, true);
    item = &copy;
  }
  playCallout(4);
  play(clickingSound);
  numberField = n;
  isDone = true;
  startRotateFlag = true;
  if (item) objectToBeRotated = item;
  for (auto& other : list)
    if (other && other->tag() != tag) showItem(*other, false);
  if (item) {
    showItem(*item, true);
    if (engine::Object* nail = nailPlacement(*this)) {
      item->transform().setPosition(nail->transform().position());
      if (copied || listItemTakesScale) item->transform().setLocalScale(nail->transform().localScale());
      item->transform().setLocalRotation(nail->transform().localRotation());
    }
  }
  currentMaskNumber = n;
}

void decorationSceneScript::applyAnimalMask(int n) { tryOn(animalMasks, animalMaskNumber, "animalMask", n, "animalMasks"); }
void decorationSceneScript::applyPatters(int n) { tryOn(patternMasks, patternMaskNumber, "patternMask", n, "patternMasks"); }
void decorationSceneScript::applyStickers(int n) {
  tryOn(stickersMasks, stickerMaskNumber, "stickerMask", n, "stickersMasks");
}
void decorationSceneScript::applyTatoos(int n) { tryOn(tatoosMasks, tatoosMaskNumber, "tatoosMask", n, "tatoosMasks"); }

void decorationSceneScript::applyExpressions(int n) {
  putOnFinal(expressionMasks, expressionMaskNumber, "expressionMask", n, "expressionMasks", true);
}

void decorationSceneScript::applyDiamonds(int n) {
  putOnFinal(diamondsMasks, diamondMaskNumber, "diamondMask", n, "diamondsMasks", false);
}

void decorationSceneScript::applyJewelery(int n) {
  play(clickingSound);
  for (auto& item : jewelery)
    if (item)
      if (auto* r = item->get<engine::SpriteRenderer>()) r->setEnabled(false);
  if (auto* chosen = entry(jewelery, n, "jewelery"); chosen && *chosen)
    if (auto* r = (*chosen)->get<engine::SpriteRenderer>()) r->setEnabled(true);
  scaleTo("homeBtn", 1, 1.0, EaseCurve::easeOutElastic);
  playParticle("afterShower_P");
  scaleTo("cameraBtn", 0.55f, 1.0, EaseCurve::easeInOutElastic);
}

}  // namespace salon
