// The flow's scene files against what the code looks up in them: names, components,
// button bindings, and hand numbers that match the hands the later scenes hold.
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "ads/Dravik_Canvas.h"
#include "ads/Dravik_Rewaded_vieo_pixo_final.h"
#include "flow/EatScript.h"
#include "flow/RotateFlareHolder.h"
#include "flow/SoundSwitch.h"
#include "flow_fixture.h"
#include "platform/ads/ad_viewer.h"
#include "platform/collider.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"

using namespace flow_test;

namespace {

class SceneFilesTest : public FlowTest {
 protected:
  SceneFilesTest() : logs(e.log()) {}

  // Loads one of the game's scenes from the source tree; all objects found, active or not.
  void load(const std::string& scene) {
    ASSERT_TRUE(e.loadSceneNow(scene)) << (logs.lines.empty() ? "" : logs.lines.back().text);
    ASSERT_TRUE(e.mainCamera()) << scene << " has no main camera";
  }
  // The object of that name; a missing one ends the test (it is looked up by the code).
  engine::Object& named(const std::string& name) {
    engine::Object* o = e.world().findAny(name);
    if (!o) throw std::runtime_error("no object \"" + name + "\" in " + e.sceneName());
    return *o;
  }
  bool has(const std::string& name) { return e.world().findAny(name) != nullptr; }
  // Every sprite-toolkit button of the scene: object name -> its click binding.
  std::vector<std::pair<std::string, engine::Binding>> buttons() {
    std::vector<std::pair<std::string, engine::Binding>> out;
    e.world().forEach([&](engine::Object& o) {
      if (auto* b = o.get<engine::SpriteButton>()) out.emplace_back(o.name(), b->onClick);
    });
    return out;
  }

  engine::Engine e;
  testing_support::LogCapture logs;
};

TEST_F(SceneFilesTest, LoadingSceneHoldsTheAdObjectTheMusicAndAWiredBar) {
  load("LoadingScene");
  engine::Object& ads = named("AdObject");
  ASSERT_EQ(ads.components().size(), 2u);
  EXPECT_TRUE(ads.get<salon::DravikAds>());
  EXPECT_TRUE(ads.get<salon::AdsManager>());
  // The facade is created first, so a duplicate is gone before its ad manager starts anything.
  EXPECT_EQ(ads.components()[0]->typeName(), "DravikAds");
  const salon::DravikAds& facade = *ads.get<salon::DravikAds>();
  for (const std::string* id : {&facade.AndroidAppID, &facade.AndroidBannerID, &facade.AndroidInterstatialID,
                                &facade.AndroidRewardedID, &facade.MarvoAndroidBannerID,
                                &facade.MarvoAndroidInterstatialID, &facade.MarvoAndroidRewardedID,
                                &facade.TessuAndroidID})
    EXPECT_FALSE(id->empty());

  engine::Object& music = named("BgMusic");
  ASSERT_GE(music.components().size(), 2u);
  // First on its object, so a duplicate goes before its audio source starts playing.
  EXPECT_EQ(music.components()[0]->typeName(), "BgSoundScript");
  auto* tune = music.get<engine::AudioSource>();
  ASSERT_TRUE(tune);
  EXPECT_TRUE(tune->loop);
  EXPECT_TRUE(tune->playOnCreate);
  EXPECT_FALSE(tune->clip.empty());

  auto* controller = named("LoadingScene").get<salon::LoadingScene>();
  ASSERT_TRUE(controller);
  ASSERT_TRUE(controller->LoadingBar);
  ASSERT_TRUE(controller->percentageText);
  EXPECT_TRUE(controller->LoadingBar->canvas());
}

TEST_F(SceneFilesTest, TitleHoldsTheIntroObjectsAndBindsItsFourButtons) {
  load("mainScene");
  for (const char* name : {"title", "playBtn", "moreFun", "rateUs", "hand"}) EXPECT_TRUE(has(name)) << name;
  EXPECT_TRUE(named("playBtnSound").get<engine::AudioSource>());
  std::multiset<std::string> ops;
  for (auto& [name, b] : buttons()) {
    ASSERT_TRUE(b.target) << name;
    if (name == "soundBtn") {  // the grown-ups' switch, on the button itself
      EXPECT_TRUE(b.target->get<salon::SoundSwitch>());
      EXPECT_EQ(b.operation, "toggle");
      continue;
    }
    EXPECT_TRUE(b.target->get<salon::mainSceneScript>()) << name;
    ops.insert(b.operation);
    if (b.operation == "playBtnFun") { EXPECT_EQ(name, "playBtn"); }
    if (b.operation == "rateUs" || b.operation == "moreFun") { EXPECT_EQ(name, b.operation); }
    EXPECT_TRUE(named(name).get<engine::BoxCollider>()) << name;
  }
  EXPECT_EQ(ops, (std::multiset<std::string>{"playBtnFun", "rateUs", "moreFun", "PrivacyPolicy"}));
}

TEST_F(SceneFilesTest, SelectionOpensOnTheFirstPanelWithNumberedHandsOnBothPanels) {
  load("selectionScene");
  auto* s = e.world().findAny("selectionSceneScript")->get<salon::selectionSceneScript>();
  ASSERT_TRUE(s);
  ASSERT_EQ(s->myButtons.size(), 2u);
  ASSERT_TRUE(s->myButtons[0] && s->myButtons[1]);
  EXPECT_TRUE(s->scrollingSound);
  EXPECT_TRUE(s->clickSound);
  EXPECT_TRUE(has("SELECTION"));
  EXPECT_TRUE(named("afterDryer_P").get<engine::ParticleSystem>());
  // First panel in view, second one waiting where "back" sends it.
  EXPECT_NEAR(s->myButtons[0]->transform().position().x, -0.36f, 1e-4);
  EXPECT_NEAR(s->myButtons[1]->transform().position().x, 8.32f, 1e-4);
  engine::Object& next = named("next");
  engine::Object& back = named("back");
  ASSERT_TRUE(next.get<engine::SpriteButton>() && back.get<engine::SpriteButton>());
  ASSERT_TRUE(next.get<engine::SpriteRenderer>() && back.get<engine::SpriteRenderer>());
  EXPECT_TRUE(next.get<engine::SpriteButton>()->enabled());
  EXPECT_FLOAT_EQ(next.get<engine::SpriteRenderer>()->color.a, 1.0f);
  EXPECT_FALSE(back.get<engine::SpriteButton>()->enabled());
  EXPECT_FLOAT_EQ(back.get<engine::SpriteRenderer>()->color.a, 0.5f);

  // Hand buttons "hand_N" pass N, sit on the panels, and each shows its own hand.
  std::set<int> numbers;
  std::set<std::string> pictures;
  std::set<const engine::Object*> panelsUsed;
  for (auto& [name, b] : buttons()) {
    if (b.operation != "selectionBtnsFun") continue;
    ASSERT_TRUE(b.argument) << name;
    EXPECT_EQ(name, "hand_" + std::to_string(*b.argument));
    numbers.insert(*b.argument);
    engine::Object& hand = named(name);
    EXPECT_TRUE(hand.get<engine::BoxCollider>()) << name;
    pictures.insert(hand.get<engine::SpriteRenderer>()->sprite.name);
    for (auto& panel : s->myButtons)
      if (hand.isDescendantOf(panel.get())) panelsUsed.insert(panel.get());
  }
  ASSERT_GE(numbers.size(), 4u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), static_cast<int>(numbers.size())) << "hand numbers must run from 1 without gaps";
  EXPECT_EQ(pictures.size(), numbers.size());
  EXPECT_EQ(panelsUsed.size(), 2u);
}

// The skin tone of a hand picture: "selection/hand_thumb_medium_dark" and
// "hands/hand_medium_dark" both give "medium_dark".
std::string tone(const std::string& sprite) {
  for (const char* prefix : {"selection/hand_thumb_", "hands/hand_"})
    if (sprite.rfind(prefix, 0) == 0) return sprite.substr(std::string(prefix).size());
  return sprite;
}

TEST_F(SceneFilesTest, HandNumbersMatchTheHandsTheLaterScenesHold) {
  load("selectionScene");
  std::map<int, std::string> offered;
  for (auto& [name, b] : buttons())
    if (b.operation == "selectionBtnsFun" && b.argument)
      offered[*b.argument] = named(name).get<engine::SpriteRenderer>()->sprite.name;
  ASSERT_FALSE(offered.empty());

  struct List {
    const char* scene;
    const char* component;
    const char* field;
  };
  int compared = 0;
  for (const List& l : {List{"handWashingScene", "washingHandScript", "handsSelection_Washing"},
                        List{"handWashingScene", "washingHandScript", "handsSelection_Cleaning"},
                        List{"decorationScene", "decorationSceneScript", "hands"}}) {
    SCOPED_TRACE(std::string(l.scene) + " " + l.field);
    if (!std::filesystem::exists(e.assets().scenePath(l.scene))) continue;  // not written yet
    ASSERT_TRUE(e.loadSceneNow(l.scene));
    engine::Component* c = nullptr;
    e.world().forEach([&](engine::Object& o) {
      if (!c) c = engine::findComponent(o, l.component);
    });
    ASSERT_TRUE(c);
    engine::Reflection r = engine::Reflection::of(*c);
    const engine::FieldRef* f = r.field(l.field);
    ASSERT_TRUE(f);
    const auto& list = *static_cast<const std::vector<engine::Sprite>*>(f->field);
    if (list.empty()) continue;  // that scene's hands are not filled in yet
    ++compared;
    ASSERT_EQ(list.size(), offered.size());
    for (auto& [n, sprite] : offered) EXPECT_EQ(tone(list[n - 1].name), tone(sprite)) << "hand " << n;
  }
  if (compared == 0) GTEST_SKIP() << "no later scene lists its hands yet";
}

TEST_F(SceneFilesTest, LastSceneHoldsTheFlareTheCakeAndWhatABiteNeeds) {
  load("lastScene");
  EXPECT_TRUE(named("eatingsound").get<engine::AudioSource>());
  engine::Object& mask = named("DepthMask");
  EXPECT_TRUE(mask.activeInHierarchy()) << "AddMask finds it among the active objects";
  EXPECT_GT(std::abs(mask.transform().position().y), 6.0f) << "the original bite must be off screen";
  size_t flares = 0;
  engine::Object* eater = nullptr;
  e.world().forEach([&](engine::Object& o) {
    flares += o.get<salon::RotateFlareHolder>() != nullptr;
    if (o.get<salon::EatScript>()) eater = &o;
  });
  EXPECT_EQ(flares, 1u);
  ASSERT_TRUE(eater);
  auto* box = eater->get<engine::BoxCollider>();
  ASSERT_TRUE(box);
  // The press must reach the eater on the whole rectangle, edges included.
  for (glm::vec2 corner : {glm::vec2(-2.4f, -1.91f), glm::vec2(2.4f, -1.91f), glm::vec2(-2.4f, 0), glm::vec2(2.4f, 0)})
    EXPECT_TRUE(box->containsWorldPoint(corner)) << corner.x << ", " << corner.y;
}

// Every controller asks for its camera through the scene query: without one, each scene
// says so in one line of its own, the title and the decoration scene alike.
TEST_F(SceneFilesTest, ASceneWithoutItsMainCameraSaysSoInOneLine) {
  const std::pair<const char*, const char*> scenes[] = {
      {"LoadingScene", "LoadingScene"},         {"mainScene", "mainSceneScript"},
      {"selectionScene", "selectionSceneScript"}, {"handWashingScene", "washingHandScript"},
      {"decorationScene", "decorationSceneScript"},
  };
  for (const auto& [scene, controller] : scenes) {
    SCOPED_TRACE(scene);
    salon::GameManager::Instance().handSelection = 1;
    load(scene);
    e.destroy(*e.mainCamera());  // before the scene's first frame, when the controllers start
    logs.lines.clear();
    for (int i = 0; i < 30; ++i) e.step(kFrame);
    size_t cameraLines = 0;
    for (const auto& l : logs.lines) cameraLines += l.text.find("no main camera") != std::string::npos;
    EXPECT_EQ(cameraLines, 1u);
    EXPECT_EQ(logs.count(std::string(controller) + ": no main camera"), 1u);
  }
}

}  // namespace

// The hand selection's heading, grown to its size, is clear of the banner the test ads put
// at the top left when the scene opens.
TEST_F(SceneFilesTest, TheHandSelectionsHeadingIsClearOfItsBanner) {
  load("LoadingScene");
  salon::LoadingScene::SceneNumber = 1;
  for (int i = 0; i < 8 * 60 && e.sceneName() != "selectionScene"; ++i) e.step(kFrame);
  ASSERT_EQ(e.sceneName(), "selectionScene");
  for (int i = 0; i < 3 * 60; ++i) e.step(kFrame);
  const std::vector<engine::BannerOnScreen> banners = e.adNetworks().viewer().banners();
  ASSERT_FALSE(banners.empty()) << "no banner to be clear of";
  engine::Object& heading = named("SELECTION");
  const glm::vec2 centre(heading.transform().position());
  const glm::vec2 half = heading.get<engine::SpriteRenderer>()->size * glm::vec2(heading.transform().lossyScale()) * 0.5f;
  for (const engine::BannerOnScreen& b : banners) {
    const bool apart = std::abs(centre.x - b.center.x) >= half.x + b.size.x / 2 ||
                       std::abs(centre.y - b.center.y) >= half.y + b.size.y / 2;
    EXPECT_TRUE(apart) << "the heading (" << centre.x << ", " << centre.y << ") under a banner at (" << b.center.x
                       << ", " << b.center.y << ")";
  }
}

// Skin tones are never a reward: every hand can be picked from the start, none waits for a
// video (the decoration's items do).
TEST_F(SceneFilesTest, NoHandIsLocked) {
  load("selectionScene");
  int hands = 0;
  e.world().forEach([&](engine::Object& o) {
    EXPECT_EQ(o.get<salon::Dravik_Rewaded_vieo_pixo_final>(), nullptr) << o.name() << " is locked";
    EXPECT_EQ(o.get<salon::Dravik_Canvas>(), nullptr) << o.name() << " is locked";
    if (o.name().rfind("hand_", 0) != 0) return;
    ++hands;
    auto* button = o.get<engine::SpriteButton>();
    ASSERT_NE(button, nullptr) << o.name();
    EXPECT_TRUE(button->enabled()) << o.name();
  });
  EXPECT_EQ(hands, 4);
}
