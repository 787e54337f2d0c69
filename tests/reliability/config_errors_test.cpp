// Configuration errors are loud: a lookup that finds nothing, a list index outside its
// entries or a reference that is null logs one error line and the step is skipped. So
// no scenario of tests/scenarios may log an error line it does not ask for.
//
// The rule: an error-level line is allowed only when the scenario names it in an
// `expect log` line (exactly, or `~"TEXT"` contained in it). Every other error line,
// and a scenario that crashes or hangs, fails the check.
//
// Each scenario runs as the headless runner runs it (same options), in a child process
// of its own: the game's statics must start fresh for every scenario, as they do for
// `nail-salon --headless`.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner/options.h"
#include "app/runner/script.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "support/temp_data.h"

namespace fs = std::filesystem;
using namespace salon::app;

namespace {

constexpr unsigned kScenarioSeconds = 300;  // a scenario still running then counts as hung

// The text of `[t=1.234] error: TEXT`, or nothing for any other printed line.
bool errorText(const std::string& line, std::string& text) {
  if (line.rfind("[t=", 0) != 0) return false;
  const size_t close = line.find("] ");
  if (close == std::string::npos) return false;
  const std::string rest = line.substr(close + 2);
  static const std::string kError = "error: ";
  if (rest.rfind(kError, 0) != 0) return false;
  text = rest.substr(kError.size());
  return true;
}

// The printed error lines that no `expect log` of the script allows.
std::vector<std::string> unexpectedErrors(const std::string& scriptText, const std::vector<std::string>& printed) {
  const Script script = parseScript(scriptText);
  std::vector<const Command*> allowed;
  for (const Command& c : script.commands)
    if (c.verb == Verb::ExpectLog) allowed.push_back(&c);
  std::vector<std::string> out;
  for (const std::string& line : printed) {
    std::string text;
    if (!errorText(line, text)) continue;
    const bool expected = std::any_of(allowed.begin(), allowed.end(), [&](const Command* c) {
      return c->contains ? text.find(c->name) != std::string::npos : text == c->name;
    });
    if (!expected) out.push_back(line);
  }
  return out;
}

struct ScenarioRun {
  std::vector<std::string> printed;  // every line the runner printed, in order
  std::string problem;               // a crash, a hang or a failed start; empty otherwise
  int exitCode = 0;
};

// Runs one script file as `nail-salon --headless --script FILE --scenes DIR --store DB
// --fresh-store` would, in a child process, and collects what it printed.
ScenarioRun runScenario(const std::string& scriptPath, const std::string& sceneDir, const std::string& storePath) {
  ScenarioRun run;
  int fds[2];
  if (pipe(fds) != 0) {
    run.problem = "no pipe";
    return run;
  }
  const pid_t child = fork();
  if (child < 0) {
    run.problem = "no fork";
    return run;
  }
  if (child == 0) {
    close(fds[0]);
    alarm(kScenarioSeconds);
    Options options;
    const std::string err = parseOptions(
        {"--headless", "--script", scriptPath, "--scenes", sceneDir, "--store", storePath, "--fresh-store"}, options);
    if (!err.empty()) _exit(90);
    int code = 0;
    {
      Session session(options);
      session.output = [fd = fds[1]](const std::string& line) {
        const std::string l = line + "\n";
        for (size_t done = 0; done < l.size();) {
          const ssize_t n = write(fd, l.data() + done, l.size() - done);
          if (n <= 0) _exit(91);
          done += static_cast<size_t>(n);
        }
      };
      ScriptPlayer player(session);
      player.loadScript(options.script);
      code = player.run();
    }
    _exit(code);
  }
  close(fds[1]);
  std::string all;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    all.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::istringstream lines(all);
  for (std::string line; std::getline(lines, line);) run.printed.push_back(line);
  if (WIFSIGNALED(status)) {
    run.problem = WTERMSIG(status) == SIGALRM ? "still running after " + std::to_string(kScenarioSeconds) + " s"
                                              : "killed by signal " + std::to_string(WTERMSIG(status));
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
    if (run.exitCode == 90) run.problem = "the runner's options were refused";
  }
  return run;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the check says of one scenario: empty when it is clean.
std::string checkScenario(const std::string& scriptPath, const std::string& sceneDir, const std::string& storePath) {
  const ScenarioRun run = runScenario(scriptPath, sceneDir, storePath);
  std::string report;
  if (!run.problem.empty()) report += "  " + run.problem + "\n";
  std::map<std::string, int> seen;  // one line each, with how often it came
  std::vector<std::string> order;
  for (const std::string& line : unexpectedErrors(readFile(scriptPath), run.printed)) {
    std::string text;
    errorText(line, text);
    if (seen[text]++ == 0) order.push_back(line);
  }
  for (const std::string& line : order) {
    std::string text;
    errorText(line, text);
    report += "  " + line + (seen[text] > 1 ? "  (" + std::to_string(seen[text]) + " times)" : "") + "\n";
  }
  return report;
}

}  // namespace

TEST(ConfigErrors, OnlyErrorLinesTheScriptExpectsAreAllowed) {
  const std::string script =
      "expect log \"Animator on \\\"Spinner\\\": no state \\\"wobble\\\"\"\n"
      "expect log ~\"has no index 5\"\n"
      "expect nolog \"quiet please\"\n";
  const std::vector<std::string> printed{
      "[t=0.000] error: Animator on \"Spinner\": no state \"wobble\"",  // exact: allowed
      "[t=0.017] error: decorationSceneScript: coloredNails has no index 5 (3 entries)",  // contains: allowed
      "[t=0.017] error: Animator on \"Spinner\": no state \"wobble\" again",  // not exact: flagged
      "[t=0.033] error: quiet please",                                       // nolog allows nothing
      "[t=0.033] warning: handWashingScene: no active object \"towel\"",     // not an error line
      "[t=0.050] info: error: in the text of an info line",
      "[t=0.050] print: Box.text = error: printed",
      "[t=0.067] error: ",                                                   // empty text: flagged
  };
  EXPECT_EQ(unexpectedErrors(script, printed),
            (std::vector<std::string>{"[t=0.017] error: Animator on \"Spinner\": no state \"wobble\" again",
                                      "[t=0.033] error: quiet please", "[t=0.067] error: "}));
  // A script with no expect log allows no error line at all.
  EXPECT_EQ(unexpectedErrors("wait 1\n", printed).size(), 5u);
}

// The check on real runs: a configuration error the engine logs is flagged until the
// scenario asks for it, and a scenario that dies is reported.
TEST(ConfigErrors, FlagsARealErrorLineUnlessTheScenarioExpectsIt) {
  testing_support::TempData dir;
  const std::string scenes = SALON_TEST_DIR "/data/scenes";
  struct Case {
    const char* script;
    const char* flagged;  // part of the report, or empty for a clean run
  };
  const std::vector<Case> cases{
      {"start sample\nset Animator.initialState wobble\ncall Animator.reset\nwait frames 2\n",
       "error: Animator on \"Spinner\": no state \"wobble\""},
      {"start sample\nset Animator.initialState wobble\ncall Animator.reset\n"
       "expect log \"Animator on \\\"Spinner\\\": no state \\\"wobble\\\"\"\n",
       ""},
      {"start sample\nset Animator.initialState wobble\ncall Animator.reset\nexpect log ~\"no state\"\n", ""},
      {"start nowhere\n", "error: scene file"},  // the load error is a configuration error too
      {"start sample\nwait 1\n", ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string path = dir.file("case" + std::to_string(i) + ".txt");
    dir.write("case" + std::to_string(i) + ".txt", cases[i].script);
    const std::string report = checkScenario(path, scenes, dir.file("store" + std::to_string(i) + ".db"));
    if (std::string(cases[i].flagged).empty())
      EXPECT_EQ(report, "") << cases[i].script;
    else
      EXPECT_NE(report.find(cases[i].flagged), std::string::npos) << cases[i].script << "report:\n" << report;
  }
}

TEST(ConfigErrors, EveryScenarioLogsOnlyTheErrorLinesItExpects) {
  const fs::path folder = fs::path(SALON_TEST_DIR) / "scenarios";
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".txt") scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());
  ASSERT_FALSE(scripts.empty()) << "no scenarios in " << folder;

  testing_support::TempData dir;
  std::string failures;
  for (const fs::path& script : scripts) {
    const std::string name = script.stem().string();
    const std::string report =
        checkScenario(script.string(), SALON_TEST_DIR "/data/scenes", dir.file(name + ".db"));
    if (!report.empty()) failures += script.filename().string() + ":\n" + report;
  }
  EXPECT_EQ(failures, "") << "Error lines no `expect log` of the scenario asks for:\n" << failures;
}
