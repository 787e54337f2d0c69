#pragma once
// The game's statics as a fresh process has them, for tests that run several games in one.
#include "ads/AdsManager.h"
#include "ads/DravikAds.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"

namespace testing_support {

inline void resetGameStatics() {
  salon::GameManager::resetForTests();
  salon::LoadingScene::resetForTests();
  salon::DravikAds::resetForTests();
  salon::AdsManager::resetForTests();
}

}  // namespace testing_support
