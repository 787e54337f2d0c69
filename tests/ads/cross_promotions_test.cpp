// The cross-promotion popup: a fair pick, the link of the game shown, one event system,
// both buttons closing it, and configurations that break its requirements.
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "ads/CrossPromotions.h"
#include "ads_fixture.h"
#include "platform/link_book.h"
#include "platform/pointer.h"
#include "platform/ui.h"

using namespace ads_test;
using salon::CrossPromotions;

namespace {

// Pictures and links are parallel: picture i belongs to link i, and the tests look both up with
// the index that shown() gives. The helpers wrap with % 3, so a fourth entry would repeat the
// first.
const std::vector<std::string> kPictures{"ads/one", "ads/two", "ads/three"};
const std::vector<std::string> kLinks{"https://example.test/one", "https://example.test/two",
                                      "https://example.test/three"};

// Tests call addPopup, then step a frame so that the popup starts, and then read the result
// through the returned pointers. Several popups may follow each other in one test as long as they
// ask for the same number of links.
class PromoTest : public AdsTest {
 protected:
  struct Popup {
    engine::Object* canvas;
    engine::Object* popup;
    CrossPromotions* promo;
  };
  // The popup as a scene holds it: inactive until the scene starts. Its links are the
  // first `links` promoted games of the links file, which an engine reads once; they
  // open at once.
  Popup addPopup(size_t pictures, size_t links) {
    writeLinks(links);
    engine::Object& canvas = e.create("PromoCanvas");
    auto& c = canvas.add<engine::Canvas>();
    engine::Object& popup = e.create("promotionObject", &canvas);
    popup.add<engine::Image>();
    popup.setActive(false);
    engine::Object& templ = e.create("EventSystemTemplate");
    templ.add<engine::EventSystem>();
    templ.setActive(false);
    engine::Object& ctrl = e.create("CrossPromotions");
    // The controller stays inactive while its fields are filled in, so the component cannot start
    // half wired. Activating it is therefore the last step.
    ctrl.setActive(false);
    auto& promo = ctrl.add<CrossPromotions>();
    promo.promotionObject = &popup;
    for (size_t i = 0; i < pictures; ++i) promo.dialogues.push_back(engine::Sprite{kPictures[i % 3]});
    promo.eventTemplate = &templ;
    promo.PromoCanvas = &c;
    ctrl.setActive(true);
    return {&canvas, &popup, &promo};
  }
  void writeLinks(size_t links) {
    // The optional tells "nothing written yet" from "written with zero links". A later call with
    // the same count leaves the file as it is.
    if (written_) {
      ASSERT_EQ(*written_, links) << "the links file is read once: one count of links per test";
      return;
    }
    nlohmann::json games = nlohmann::json::array();
    for (size_t i = 0; i < links; ++i) games.push_back(kLinks[i % 3]);
    // The popup's own behaviour, without the parental gate (its tests are the gate's).
    data.write(engine::LinkBook::kFile, nlohmann::json{{"parental_gate", false}, {"promoted_games", games}}.dump());
    written_ = links;
  }
  size_t eventSystems() {
    size_t n = 0;
    // Inactive objects count too, so each popup's inactive template adds one to the total.
    e.world().forEach([&](engine::Object& o) { n += o.get<engine::EventSystem>() != nullptr; });
    return n;
  }

 private:
  std::optional<size_t> written_;
};

TEST_F(PromoTest, WithOnePictureThatPromotionIsAlwaysShown) {
  // The pick is random, so one round could pass by luck; twenty make a wrong index show up.
  for (int i = 0; i < 20; ++i) {
    Popup p = addPopup(1, 1);
    frames(1);
    EXPECT_EQ(p.promo->shown(), 0);
    EXPECT_TRUE(p.popup->activeSelf());
    EXPECT_EQ(p.popup->get<engine::Image>()->sprite.name, kPictures[0]);
    // The popup is a child of the canvas, while the controller is an object of its own and needs
    // its own destroy.
    e.destroy(*p.canvas);
    e.destroy(p.promo->object());
  }
}

TEST_F(PromoTest, EachOfThreeIsPickedAboutAThirdOfTheTimeAndItsOwnLinkOpens) {
  std::map<int, int> picks;
  // The bounds at the end depend on this count: the deviation is the root of 600 x 1/3 x 2/3,
  // about 11.5, so 150 and 250 lie about 4.3 deviations from 200. Change the three numbers
  // together.
  constexpr int kRuns = 600;
  for (int i = 0; i < kRuns; ++i) {
    Popup p = addPopup(3, 3);
    frames(1);
    const int shown = p.promo->shown();
    // These two stop the test on failure, because the value is used as an index into the pictures
    // and links below.
    ASSERT_GE(shown, 0);
    ASSERT_LT(shown, 3);
    ++picks[shown];
    EXPECT_EQ(p.popup->get<engine::Image>()->sprite.name, kPictures[static_cast<size_t>(shown)]);
    p.promo->clickOnLink();
    ASSERT_FALSE(e.links().opened().empty());
    EXPECT_EQ(e.links().opened().back(), kLinks[static_cast<size_t>(shown)]);
    e.destroy(*p.canvas);
    e.destroy(p.promo->object());
  }
  EXPECT_EQ(e.links().opened().size(), static_cast<size_t>(kRuns));
  for (int k = 0; k < 3; ++k) {
    // 200 expected; 50 is more than four standard deviations.
    EXPECT_GT(picks[k], 150) << k;
    EXPECT_LT(picks[k], 250) << k;
  }
}

TEST_F(PromoTest, AnEventSystemIsMadeOnlyWhenTheSceneHasNone) {
  addPopup(3, 3);
  frames(1);
  EXPECT_EQ(eventSystems(), 2u) << "the template and its copy";
  EXPECT_TRUE(e.pointer().eventSystemActive());
  addPopup(3, 3);  // the scene has one now
  frames(1);
  EXPECT_EQ(eventSystems(), 3u) << "only the second template";
}

TEST_F(PromoTest, EitherButtonLeavesThePopupAndItsCanvasInactive) {
  // The link round must come first: it opens one link, and the close round must leave the total at
  // one.
  for (bool link : {true, false}) {
    Popup p = addPopup(3, 3);
    frames(1);
    ASSERT_TRUE(p.popup->activeInHierarchy());
    if (link) p.promo->clickOnLink();
    else p.promo->CloseAds();
    EXPECT_FALSE(p.popup->activeSelf());
    EXPECT_FALSE(p.canvas->activeSelf());
    EXPECT_EQ(e.links().opened().size(), 1u);
  }
}

struct Sizes {
  size_t pictures, links;
};
// GoogleTest finds this by argument lookup and prints a failing case in words instead of raw
// bytes.
void PrintTo(const Sizes& c, std::ostream* os) { *os << c.pictures << " pictures, " << c.links << " links"; }

// One configuration per engine: the links file is read once.
class PromoSizes : public PromoTest, public ::testing::WithParamInterface<Sizes> {};

TEST_P(PromoSizes, WithoutAPictureOrALinkForEachShowNothingAndReadNothingOutside) {
  const Sizes c = GetParam();
  // Only lines logged from here on count, so the single line expected below is the popup's own
  // error.
  logs.lines.clear();
  Popup p = addPopup(c.pictures, c.links);
  frames(1);
  EXPECT_FALSE(p.popup->activeInHierarchy());
  EXPECT_FALSE(p.canvas->activeSelf());
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_EQ(logs.lines[0].level, engine::LogLevel::Error);
  p.promo->clickOnLink();
  EXPECT_TRUE(e.links().opened().empty());
  EXPECT_EQ(logs.count("CrossPromotions.clickOnLink: no promotion is shown"), 1u);
}

// The cases are nothing at all, links without pictures, one link too few, and pictures without
// links. In {3, 2} the third picture has no link, which is enough to refuse the whole popup.
INSTANTIATE_TEST_SUITE_P(Configurations, PromoSizes,
                         ::testing::Values(Sizes{0, 0}, Sizes{0, 3}, Sizes{3, 2}, Sizes{2, 0}));

TEST_F(PromoTest, MoreLinksThanPicturesIsFine) {
  Popup p = addPopup(2, 3);
  frames(1);
  EXPECT_TRUE(p.popup->activeSelf());
}

TEST_F(PromoTest, ALinksListWithAnythingButAddressesGivesNoLinks) {
  // The number in the middle spoils the whole list. Dropping it alone would move the third link to
  // index 1, under the second picture.
  data.write(engine::LinkBook::kFile, R"({"promoted_games": ["https://example.test/one", 2, "https://example.test/three"]})");
  engine::Object& ctrl = e.create("CrossPromotions");
  auto& promo = ctrl.add<CrossPromotions>();
  promo.dialogues = {engine::Sprite{kPictures[0]}, engine::Sprite{kPictures[1]}, engine::Sprite{kPictures[2]}};
  frames(1);
  EXPECT_TRUE(promo.gameLinks.empty()) << "a picture must never open another game's link";
  EXPECT_EQ(promo.shown(), -1);
}

}  // namespace
