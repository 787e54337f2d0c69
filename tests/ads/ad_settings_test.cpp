// The words of the scripts' `ads ...` lines and the settings file, over the networks'
// typed settings and their viewer.
#include "ads_fixture.h"
#include "app/runner/ad_settings.h"

using namespace ads_test;
using engine::ShowResult;
using salon::app::checkAdWords;
using salon::app::loadAdSettings;
using salon::app::loadAdSettingsFile;
using salon::app::runAdWords;

namespace {

// Drives the word lists of script lines and the JSON settings text against the test networks of a
// fresh engine, then reads the outcome back from the networks, the viewer and the trace.
// runAdWords applies one line's words and the loaders apply a whole JSON object; both answer an
// empty string on success and the error text otherwise. checkAdWords gets no networks, so it can
// judge a line's form but not what is on screen. Tests mark the trace's length, act, then compare
// the lines written since.
class AdSettingsTest : public AdsTest {
 protected:
  // Trace lines written from index `from` on.
  std::vector<std::string> tracedSince(size_t from) const {
    // Whole lines in order, for exact comparison: an unexpected extra line fails a test just as a
    // missing one does.
    std::vector<std::string> out;
    for (size_t i = from; i < trace.size(); ++i) out.push_back(trace[i].text);
    return out;
  }
};

TEST_F(AdSettingsTest, EachLineSetsWhatItNamesAndSaysSo) {
  // The rows add up: all of them run on the same networks, and their effects are read back
  // together after the loop. "all" writes one line per network, while the viewer's mode changes
  // without a trace line.
  const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
      {{"all", "latency", "0.25"}, {"primary: latency 0.25 s", "secondary: latency 0.25 s", "video: latency 0.25 s"}},
      {{"video", "fill", "off"}, {"video: fill off"}},
      {{"secondary", "fail", "boom"}, {"secondary: the next load fails with \"boom\""}},
      {{"primary", "reward", "gems", "3"}, {"primary: a rewarded video watched to the end grants gems 3"}},
      {{"video", "result", "skipped"}, {"video: the viewer's result is skipped"}},
      {{"video", "length", "8"}, {"video: videos run 8 s"}},
      {{"video", "ready", "video", "on"}, {"video placement \"video\": ready (set)"}},
      {{"viewer", "player"}, {}},
  };
  for (auto& [words, lines] : cases) {
    const size_t from = trace.size();
    EXPECT_EQ(runAdWords(ads(), words), "") << words.front();
    EXPECT_EQ(tracedSince(from), lines) << words.front() << " " << words[1];
  }
  // The later rows for single networks must leave the latency set through "all" as it was.
  for (AdNetworkId n : {AdNetworkId::Primary, AdNetworkId::Secondary, AdNetworkId::Video})
    EXPECT_DOUBLE_EQ(ads().settingsOf(n).latency, 0.25);
  // The fill word acts on the named network alone, so the primary one still fills.
  EXPECT_FALSE(ads().settingsOf(AdNetworkId::Video).fill);
  EXPECT_TRUE(ads().settingsOf(AdNetworkId::Primary).fill);
  EXPECT_EQ(ads().settingsOf(AdNetworkId::Secondary).failNext, std::vector<std::string>{"boom"});
  EXPECT_DOUBLE_EQ(ads().defaultReward().amount, 3);
  EXPECT_EQ(ads().videoResult(), ShowResult::Skipped);
  EXPECT_DOUBLE_EQ(ads().videoLength(), 8);
  // Nothing here initialises the video network, so the placement is ready just because the row
  // above set it.
  EXPECT_TRUE(ads().video().isReady("video"));
  EXPECT_EQ(viewer().mode(), ViewerMode::Player);

  // On the video on screen: a click is heard, a skip ends it.
  ads().video().show("video");
  // The click and the skip below both need an ad on screen, so the test stops here if the show did
  // nothing.
  ASSERT_NE(viewer().fullScreen(), nullptr);
  size_t from = trace.size();
  EXPECT_EQ(runAdWords(ads(), {"click"}), "");
  EXPECT_EQ(tracedSince(from), std::vector<std::string>{"viewer: clicks video placement \"video\""});
  // Marked again so that the click's line is not counted with the skip's. That the skip finds a
  // video also shows that the click left it up.
  from = trace.size();
  EXPECT_EQ(runAdWords(ads(), {"skip"}), "");
  EXPECT_EQ(tracedSince(from), std::vector<std::string>{"viewer: video placement \"video\" skipped"});
  EXPECT_EQ(viewer().fullScreen(), nullptr);
}

TEST_F(AdSettingsTest, LinesOnTheAdOnScreenCheckWhatIsThere) {
  EXPECT_EQ(runAdWords(ads(), {"close"}), "no full-screen ad is on screen");
  // Manual mode keeps the interstitial up until it is closed, so all the refused lines below meet
  // the same ad.
  viewer().setMode(ViewerMode::Manual);
  // With no latency the load completes within the single frame that is run before the show.
  ads().setLatency(AdNetworkId::Primary, 0);
  auto inter = ads().primary().createInterstitial("i");
  inter->load({});
  frames(1);
  inter->show();
  // The right network is not enough: the reward line needs its rewarded video, and this is its
  // interstitial.
  EXPECT_EQ(runAdWords(ads(), {"reward", "coins", "1"}),
            "the ad on screen (primary interstitial #1 \"i\") is not the primary rewarded video");
  // This line is well formed, as the last test checks; it is refused for the ad that is on screen.
  EXPECT_EQ(runAdWords(ads(), {"secondary", "destroy"}),
            "the ad on screen (primary interstitial #1 \"i\") is not a secondary network's ad");
  EXPECT_EQ(runAdWords(ads(), {"skip"}), "the ad on screen (primary interstitial #1 \"i\") is not a video");
  // Succeeds because the three refused lines above left the ad where it was.
  EXPECT_EQ(runAdWords(ads(), {"close"}), "");
}

TEST_F(AdSettingsTest, ClickTapsTheFullScreenAdOrElseTheOneBannerOnScreen) {
  engine::Object& holder = e.create("holder");
  EXPECT_EQ(runAdWords(ads(), {"click"}), "no ad is on screen to click");
  auto view = ads().secondary().createBanner("p");
  view->registerWith(holder);
  // The banner shows itself when its load ends, so it comes on screen during the run below. The
  // handler refers to the local view, which must outlive that run.
  view->onLoaded = [&] { view->show(engine::BannerEdge::Bottom); };
  view->load(engine::AdRequest{true});
  run(0.6);
  size_t from = trace.size();
  EXPECT_EQ(runAdWords(ads(), {"click"}), "");
  EXPECT_EQ(tracedSince(from), std::vector<std::string>{"viewer: clicks secondary banner #1 \"p\""});
  // A full-screen ad covers the banner: the click is the ad's.
  ads().video().setReady("video", true);
  ads().video().show("video");
  from = trace.size();
  EXPECT_EQ(runAdWords(ads(), {"click"}), "");
  EXPECT_EQ(tracedSince(from), std::vector<std::string>{"viewer: clicks video placement \"video\""});
  // The video has to go first, or the next click would again be taken by the full-screen ad and
  // never reach the choice between banners.
  viewer().close();
  // Two banners: the words do not say which.
  auto primary = ads().primary().createBanner("b", engine::BannerSize::Smart, engine::BannerPlace::Top);
  primary->load({});
  run(0.6);
  from = trace.size();
  EXPECT_EQ(runAdWords(ads(), {"click"}),
            "more than one banner is on screen (primary banner #1 \"b\", secondary banner #1 \"p\"): "
            "`ads click` taps one ad");
  // A refused click must not reach either banner, so the trace stays as it was.
  EXPECT_EQ(tracedSince(from), std::vector<std::string>{});
}

TEST_F(AdSettingsTest, TheSettingsFileSetsWhatTheScriptLinesSet) {
  data.write("ads.json", R"({
    "viewer": {"mode": "close-after", "seconds": 0.25},
    "primary": {"fill": false, "latency": 0.1, "reward": {"type": "gems", "amount": 3}},
    "secondary": {"latency": 2, "fail": "boom"},
    "video": {"result": "skipped", "length": 8, "placements": {"bonus": {"content": "other", "ready": true}}}
  })");
  // The checks below read this file's values, and the last one needs its latency of 0.1 to have
  // been stored.
  ASSERT_EQ(loadAdSettingsFile(ads(), data.file("ads.json")), "");
  EXPECT_EQ(viewer().mode(), engine::ViewerMode::CloseAfter);
  EXPECT_DOUBLE_EQ(viewer().closeAfter(), 0.25);
  EXPECT_FALSE(ads().settingsOf(AdNetworkId::Primary).fill);
  EXPECT_DOUBLE_EQ(ads().settingsOf(AdNetworkId::Primary).latency, 0.1);
  EXPECT_DOUBLE_EQ(ads().settingsOf(AdNetworkId::Secondary).latency, 2);
  EXPECT_EQ(ads().settingsOf(AdNetworkId::Secondary).failNext, std::vector<std::string>{"boom"});
  EXPECT_EQ(ads().defaultReward().type, "gems");
  EXPECT_EQ(ads().videoResult(), ShowResult::Skipped);
  EXPECT_DOUBLE_EQ(ads().videoLength(), 8);
  EXPECT_TRUE(ads().video().isReady("bonus"));
  // Readiness and content are separate: "bonus" is ready, yet holds something that cannot be shown
  // as an ad.
  EXPECT_FALSE(ads().video().placementContent("bonus")->isShowableAd());

  // One fault per text, from the outermost shape inwards: not an object, an unknown section, a
  // wrong type, a bad value, an unknown key. Bad values get the wording of the script lines, so a
  // latency of -1 is reported as SECONDS.
  const std::pair<const char*, const char*> bad[] = {
      {"[1]", "not a JSON object"},
      {R"({"tertiary": {}})", "unknown section \"tertiary\""},
      {R"({"primary": {"fill": "yes"}})", "primary.fill must be true or false"},
      {R"({"primary": {"latency": -1}})", "SECONDS must be a number of 0 or more, got \"-1\""},
      {R"({"video": {"result": "maybe"}})", "expected `ads video result failed|skipped|finished`"},
      {R"({"secondary": {"reward": {"type": "x", "amount": 1}}})", "unknown key secondary.reward"},
      {R"({"viewer": {"mode": "sleepy"}})",
       "expected `ads viewer manual`, `ads viewer player` or `ads viewer close-after SECONDS`"},
  };
  for (auto& [text, error] : bad) {
    EXPECT_EQ(loadAdSettings(ads(), text), error) << text;
  }
  EXPECT_DOUBLE_EQ(ads().settingsOf(AdNetworkId::Primary).latency, 0.1) << "a bad file changes nothing";
  // An unreadable file has its own error, which names the path.
  EXPECT_EQ(loadAdSettingsFile(ads(), data.file("none.json")), "cannot read \"" + data.file("none.json") + "\"");
}

TEST_F(AdSettingsTest, LineFormsAreCheckedBeforeAnythingRuns) {
  // Wrong words, missing words and numbers out of range. A video length of 0 is refused although a
  // latency of 0 is accepted below, because the length must be above 0.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"primary", "fill", "maybe"}, "expected `ads primary fill on|off`"},
      {{"video", "latency", "soon"}, "SECONDS must be a number of 0 or more, got \"soon\""},
      {{"secondary", "fail"}, "expected `ads secondary fail \"MESSAGE\"`"},
      {{"video", "ready", "video"}, "expected `ads video ready PLACEMENT on|off`"},
      {{"video", "content", "video", "banner"}, "expected `ads video content PLACEMENT ad|other`"},
      {{"video", "length", "0"}, "SECONDS must be a number above 0, got \"0\""},
      {{"reward", "coins"}, "expected `ads reward TYPE AMOUNT`"},
      {{"reward", "coins", "-2"}, "AMOUNT must be a number of 0 or more, got \"-2\""},
      {{"close", "now"}, "expected `ads close`"},
      {{"primary", "destroy"}, "unknown setting \"destroy\" of the primary network"},
      {{"viewer", "close-after"}, "expected `ads viewer manual`, `ads viewer player` or `ads viewer close-after SECONDS`"},
  };
  for (auto& [words, error] : cases) {
    const std::string got = checkAdWords(words);
    // Compares just the start, so a message may go on after the expected text. A shorter or empty
    // answer still fails.
    EXPECT_EQ(got.substr(0, error.size()), error) << words.front() << " " << words.back();
  }
  // "click", "skip" and "secondary destroy" pass with no ad up, since the form alone is checked
  // here. Zero is a valid latency and a valid close-after time.
  for (std::vector<std::string> ok : std::vector<std::vector<std::string>>{
           {"all", "latency", "0"}, {"video", "result", "failed"}, {"primary", "reward", "coins", "10"},
           {"viewer", "close-after", "0"}, {"secondary", "destroy"}, {"click"}, {"skip"}})
    EXPECT_EQ(checkAdWords(ok), "") << ok.front();
}

}  // namespace
