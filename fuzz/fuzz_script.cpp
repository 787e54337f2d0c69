// Scenario scripts from the fuzzer. Parsing: every input parses or is refused with a
// line number and a message, and nothing of a refused script is kept. A script that
// parses is then run for a bounded number of frames on the small scene of engine
// components the runner's own tests use (or whatever scene its `start` line names).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/runner/script.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "fuzz_support.h"

namespace {

constexpr int kMaxFrames = 40;  // `wait 1000` must not make one input a hang

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

void checkParse(const std::string& text, const salon::app::Script& script) {
  if (script.errorLine != 0) {
    if (script.error.empty()) fuzzing::broken("a refused script without a message");
    if (!script.commands.empty()) fuzzing::broken("a refused script kept its commands");
    if (script.errorLine < 0 || script.errorLine > lineCount(text)) fuzzing::broken("error on a line that is not there");
    return;
  }
  if (!script.error.empty()) fuzzing::broken("a message without an error line");
  int last = 0;
  for (const auto& c : script.commands) {
    if (c.line <= last || c.line > lineCount(text)) fuzzing::broken("commands out of line order");
    last = c.line;
    if (c.source.empty()) fuzzing::broken("a command without its source line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const salon::app::Script script = salon::app::parseScript(text);
  checkParse(text, script);
  if (script.errorLine != 0) fuzzing::note("line " + std::to_string(script.errorLine) + ": " + script.error);
  if (script.errorLine != 0 || script.commands.empty()) return 0;

  salon::app::Options options;
  options.headless = true;
  options.store = ":memory:";
  options.scene = "sample";
  options.sceneDirs = {SALON_TEST_DIR "/data/scenes"};
  salon::app::Session session(options);
  session.output = [](const std::string&) {};
  salon::app::ScriptPlayer player(session);
  if (!player.setScript(text)) fuzzing::broken("the player refused a script that parsed");
  for (int frame = 0; frame < kMaxFrames && player.step(); ++frame) {
  }
  const salon::app::ScriptOutcome& out = player.outcome();
  fuzzing::note("ran: " + (out.message.empty() ? std::string("no message") : out.message));
  if ((out.status == salon::app::ScriptStatus::Failed || out.status == salon::app::ScriptStatus::Error) &&
      out.message.empty())
    fuzzing::broken("a script stopped without saying why");
  return 0;
}
