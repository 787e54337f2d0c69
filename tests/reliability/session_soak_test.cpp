// The shipped visit played again and again through the session and the script player,
// as the headless runner and autoplay play it. Its script expects no line, so at every
// title the session keeps none of the lines logged and traced so far. (The long run,
// 200 visits with the memory at every title: bench/visit_soak.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "support/visits.h"

namespace {

using salon::app::Options;
using salon::app::ScriptPlayer;
using salon::app::ScriptStatus;
using salon::app::Session;

constexpr int kVisits = 3;

struct AtTheTitle {
  size_t logged = 0, keptLog = 0;
  size_t traced = 0, keptAds = 0;
};

}  // namespace

TEST(SessionSoak, AtEveryTitleOfVisitsInARowNoLineIsKept) {
  Options options;
  options.headless = true;
  options.store = ":memory:";
  const std::string script = testing_support::repeatedVisit(salon::app::shippedVisit(options), kVisits);
  ASSERT_FALSE(script.empty());
  Session session(options);
  session.output = [](const std::string&) {};
  std::vector<AtTheTitle> titles;
  std::string scene;
  session.afterFrame = [&](engine::Engine& e) {
    if (e.sceneName() == scene) return;
    scene = e.sceneName();
    if (scene != "mainScene") return;
    auto& log = session.logLines();
    auto& ads = session.adLines();
    titles.push_back({log.end(), log.end() - log.begin(), ads.end(), ads.end() - ads.begin()});
  };
  ScriptPlayer player(session);
  ASSERT_TRUE(player.setScript(script));
  EXPECT_EQ(player.run(), 0) << player.outcome().message;
  ASSERT_EQ(titles.size(), static_cast<size_t>(kVisits) + 1);
  for (size_t i = 0; i < titles.size(); ++i) {
    SCOPED_TRACE("title " + std::to_string(i + 1));
    EXPECT_EQ(titles[i].keptLog, 0u) << "of " << titles[i].logged << " log lines";
    EXPECT_EQ(titles[i].keptAds, 0u) << "of " << titles[i].traced << " ad lines";
    if (i > 0) {
      EXPECT_GT(titles[i].logged, titles[i - 1].logged) << "every visit logs";
      EXPECT_GT(titles[i].traced, titles[i - 1].traced) << "every visit shows ads";
    }
  }
}
