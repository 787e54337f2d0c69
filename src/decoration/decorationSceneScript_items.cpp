// Putting items on the chosen nail.
#include <algorithm>
#include <iterator>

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

// Items that stay on the nail as they are chosen pile up in their kind's place: the newest
// is drawn over the others of its kind (copies included), which step one order down (the
// scene leaves that order free below the kind's).
void drawOverItsKind(engine::Engine& e, engine::Object& item, const std::string& tag) {
  auto* newest = item.get<engine::SpriteRenderer>();
  if (!newest) return;
  const std::vector<engine::Object*> kind = e.findWithTag(tag);
  int top = newest->order;
  for (engine::Object* other : kind)
    if (auto* r = other->get<engine::SpriteRenderer>()) top = std::max(top, r->order);
  for (engine::Object* other : kind)
    if (auto* r = other->get<engine::SpriteRenderer>(); r && other != &item) r->order = top - 1;
  newest->order = top;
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
    drawOverItsKind(engine(), *item, kind.tag);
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
  if (nailAtWork_) start(lookAtJewel(*nailAtWork_, ++jewelLooks_));
}

// Jewellery sits on the hand, out of the zoomed nail's view: the hand comes into view so
// that the jewel is seen as it is chosen, then the zoom goes back to the nail, unless the
// view changed meanwhile (the nail was left, or another jewel has its own look).
engine::TimedSequence decorationSceneScript::lookAtJewel(int nail, int look) {
  placeZoomedObject(kHandView);
  co_await engine::seconds(kJewelLookSeconds);
  if (nailAtWork_ != nail || jewelLooks_ != look) co_return;
  if (nail >= 1 && nail <= static_cast<int>(std::size(kNailZoom))) placeZoomedObject(kNailZoom[nail - 1]);
}

}  // namespace salon
