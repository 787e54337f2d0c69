// Putting items on the chosen nail.
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/collider.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;

namespace {

engine::Object* nailPlacement(decorationSceneScript& c) {
  return engine::SceneQuery(c).target(c.coloredNails, GameManager::Instance().selectedNailNumber, "coloredNails");
}

void showItem(engine::Object& item, bool shown) {
  if (auto* r = item.get<engine::SpriteRenderer>()) r->setEnabled(shown);
  if (auto* b = item.get<engine::BoxCollider>()) b->setEnabled(shown);
}

}  // namespace

void decorationSceneScript::apply(ItemKindId id, int n) {
  const ItemKind& kind = kItemKinds[id];
  if (kind.finalAtOnce)
    putOnFinal(kind, n);
  else
    tryOn(kind, n);
}

void decorationSceneScript::tryOn(const ItemKind& kind, int n) {
  const engine::SceneQuery scene(*this);
  ItemList& list = this->*kind.list;
  playCallout(4);
  play(clickingSound);
  this->*kind.number = n;
  isDone = true;
  startRotateFlag = true;
  engine::Ref<engine::Object>* chosen = scene.entry(list, n, kind.listName);
  if (chosen) objectToBeRotated = *chosen;
  for (auto& item : list) {
    if (!item) continue;
    if (item->tag() != kind.tag)
      if (auto* r = item->get<engine::SpriteRenderer>()) r->setEnabled(false);
    scene.setCollider(item.get(), false);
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

void decorationSceneScript::putOnFinal(const ItemKind& kind, int n) {
  const engine::SceneQuery scene(*this);
  ItemList& list = this->*kind.list;
  engine::Ref<engine::Object>* chosen = scene.entry(list, n, kind.listName);
  engine::Object* original = chosen ? chosen->get() : nullptr;
  if (original) original->setTag(kind.tag);
  engine::Object* item = original;
  const bool copied = original && n == currentMaskNumber;
  if (copied) {
    engine::Object& copy = engine().instantiate(*original);
    if (engine::Object* holder = scene.object("zoomed_Object")) copy.setParent(holder, true);
    item = &copy;
  }
  playCallout(4);
  play(clickingSound);
  this->*kind.number = n;
  isDone = true;
  startRotateFlag = true;
  if (item) objectToBeRotated = item;
  for (auto& other : list)
    if (other && other->tag() != kind.tag) showItem(*other, false);
  if (item) {
    showItem(*item, true);
    if (engine::Object* nail = nailPlacement(*this)) {
      item->transform().setPosition(nail->transform().position());
      if (copied || !kind.keepsItemScale) item->transform().setLocalScale(nail->transform().localScale());
      item->transform().setLocalRotation(nail->transform().localRotation());
    }
  }
  currentMaskNumber = n;
}

void decorationSceneScript::applyAnimalMask(int n) { apply(animals, n); }
void decorationSceneScript::applyPatters(int n) { apply(patterns, n); }
void decorationSceneScript::applyExpressions(int n) { apply(expressions, n); }
void decorationSceneScript::applyStickers(int n) { apply(stickers, n); }
void decorationSceneScript::applyDiamonds(int n) { apply(diamonds, n); }
void decorationSceneScript::applyTatoos(int n) { apply(tattoos, n); }

void decorationSceneScript::applyJewelery(int n) {
  const engine::SceneQuery scene(*this);
  play(clickingSound);
  for (auto& item : jewelery)
    if (item)
      if (auto* r = item->get<engine::SpriteRenderer>()) r->setEnabled(false);
  if (engine::Object* chosen = scene.target(jewelery, n, "jewelery"))
    if (auto* r = chosen->get<engine::SpriteRenderer>()) r->setEnabled(true);
  scaleTo("homeBtn", 1, 1.0, EaseCurve::easeOutElastic);
  scene.playParticles("afterShower_P");
  scaleTo("cameraBtn", 0.55f, 1.0, EaseCurve::easeInOutElastic);
}

}  // namespace salon
