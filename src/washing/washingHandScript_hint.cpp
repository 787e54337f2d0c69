// The pointing hand's gesture for the tool in hand: each tool's step is known by the
// selected tool, and lasts while the tool can be taken (it has its drag) and is in view.
#include "flow/GameManager.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "washing/Drag.h"
#include "washing/washingHandScript.h"

namespace salon {

using namespace engine;

namespace {

// A tool a child can take now: it has its drag and lies in the view.
Object* takeable(Engine& e, const char* name) {
  Object* tool = e.find(name);
  Camera* camera = e.mainCamera();
  if (!tool || !tool->get<Drag>() || !camera) return nullptr;
  const glm::vec3 at = tool->transform().position() - camera->transform().position();
  return std::abs(at.x) < camera->halfWidth() && std::abs(at.y) < camera->halfHeight ? tool : nullptr;
}

// The first nail whose spot still shows polish, or whose shine bar is not yet empty.
std::optional<glm::vec2> firstNailLeft(Engine& e, bool shine) {
  static constexpr const char* kSpots[] = {"spot_1", "spot_2", "spot_3", "spot_4", "spot_5"};
  static constexpr const char* kBars[] = {"Image", "Image (1)", "Image (2)", "Image (3)", "Image (4)"};
  for (int k = 0; k < 5; ++k) {
    Object* spot = e.find(kSpots[k]);
    if (!spot) continue;
    const SpriteRenderer* polish = spot->get<SpriteRenderer>();
    const Object* bar = e.find(kBars[k]);
    const Image* fill = bar ? bar->get<Image>() : nullptr;
    const bool left = shine ? fill && fill->fillAmount() > 0 : polish && polish->alpha() > 0;
    if (left) return glm::vec2(spot->transform().position());
  }
  return std::nullopt;
}

}  // namespace

std::optional<Gesture> washingHandScript::hint() {
  Engine& e = engine();
  const Object* hand = (washingHandScene && washingHandScene->activeInHierarchy()) ? washingHand.get() : nullptr;
  const glm::vec2 handMiddle = hand ? glm::vec2(hand->transform().position()) + glm::vec2(0.8f, 0) : glm::vec2(0);
  switch (GameManager::Instance().selectedTool) {
    case 1:
    case 5: {
      const bool shine = GameManager::Instance().selectedTool == 5;
      Object* tool = takeable(e, shine ? "shinner" : "spirit_cotton");
      const auto nail = firstNailLeft(e, shine);
      if (tool && nail) return Gesture{Gesture::Kind::rub, tool, *nail, 0.5f};
      break;
    }
    case 2:
    case 3:
      if (Object* tool = takeable(e, GameManager::Instance().selectedTool == 2 ? "soap" : "shower"); tool && hand)
        return Gesture{Gesture::Kind::rub, tool, handMiddle, 1.5f};
      break;
    case 6:
      if (Object* dryer = takeable(e, "dryer"); dryer && hand && !GameManager::Instance().dryerFlag)
        return Gesture{Gesture::Kind::hold, dryer, handMiddle + glm::vec2(1.6f, 0), 0};
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace salon
