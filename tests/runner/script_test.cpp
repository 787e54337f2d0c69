// The scenario script parser: words, targets, every command's forms and its errors.
#include <gtest/gtest.h>

#include "app/runner/script.h"

using namespace salon::app;

namespace {

// Keeps just the text of each word, so whether a word was quoted is lost here; tests that depend
// on it call splitWords themselves. A split error is reported with EXPECT because gtest's ASSERT
// macros need a function returning void.
std::vector<std::string> texts(const std::string& line) {
  std::vector<Word> words;
  EXPECT_EQ(splitWords(line, words), "") << line;
  std::vector<std::string> out;
  for (auto& w : words) out.push_back(w.text);
  return out;
}

// Parses a one-line script that must give exactly one command. An error is reported with the
// line's text, and the caller still gets a Command back, so the checks after it run on.
Command only(const std::string& line) {
  Script s = parseScript(line);
  EXPECT_EQ(s.error, "") << line;
  EXPECT_EQ(s.commands.size(), 1u) << line;
  // front() on an empty vector is undefined, so a line that gave no command yields a stand-alone
  // `up` instead.
  if (s.commands.empty()) {
    Command none;
    none.verb = Verb::Up;
    return none;
  }
  return s.commands.front();
}

}  // namespace

// Quotes group characters without ending a word, so quoted and bare parts that touch become one
// word. A `#` outside quotes ends the line even when it is glued to a word.
TEST(ScriptWords, QuotesEscapesAndComments) {
  using V = std::vector<std::string>;
  EXPECT_EQ(texts("press   Box  "), (V{"press", "Box"}));
  EXPECT_EQ(texts("press \"Nail 1\""), (V{"press", "Nail 1"}));
  EXPECT_EQ(texts("expect \"Main Camera\".x 0"), (V{"expect", "Main Camera.x", "0"}));
  EXPECT_EQ(texts("expect log \"say \\\"hi\\\" \\\\ now\""), (V{"expect", "log", "say \"hi\" \\ now"}));
  EXPECT_EQ(texts("wait 1 # one second"), (V{"wait", "1"}));
  EXPECT_EQ(texts("wait 1# glued"), (V{"wait", "1"}));
  EXPECT_EQ(texts("expect log \"# not a comment\""), (V{"expect", "log", "# not a comment"}));
  EXPECT_EQ(texts("   # only a comment"), V{});
  // Empty quotes add no characters, but the `.x` glued to them still makes a word.
  EXPECT_EQ(texts("print \"\".x"), (V{"print", ".x"}));
  std::vector<Word> words;
  EXPECT_EQ(splitWords("press \"Nail 1", words), "a double quote is not closed");
}

// The eight words of the line are w[0] to w[7], in order. Whether a word is a number decides
// between a name and a coordinate when commands are parsed, so quoting has to win over the digits.
TEST(ScriptWords, NumbersAreUnquotedOnly) {
  std::vector<Word> w;
  ASSERT_EQ(splitWords("1.5 -2 +3 \"4\" 1e2 abc 0x10 inf", w), "");
  double v = 0;
  EXPECT_TRUE(w[0].isNumber(&v));
  EXPECT_DOUBLE_EQ(v, 1.5);
  EXPECT_TRUE(w[1].isNumber(&v));
  EXPECT_DOUBLE_EQ(v, -2);
  EXPECT_TRUE(w[2].isNumber(&v));
  EXPECT_FALSE(w[3].isNumber());  // quoted: a name
  EXPECT_TRUE(w[4].isNumber(&v));
  EXPECT_DOUBLE_EQ(v, 100);
  EXPECT_FALSE(w[5].isNumber());
  // C's strtod would accept both `0x10` and `inf`, so isNumber has to be stricter than that
  // function.
  EXPECT_FALSE(w[6].isNumber());
  EXPECT_FALSE(w[7].isNumber());
}

TEST(ScriptWords, TargetsSplitAtTheLastDotOutsideQuotes) {
  struct Case {
    const char* word;
    bool ok;
    const char* name;
    const char* member;
  };
  const Case cases[] = {
      {"Box.x", true, "Box", "x"},
      {"nail.001.active", true, "nail.001", "active"},
      {"\"Main Camera\".x", true, "Main Camera", "x"},
      {"\"v1.2 badge\".sprite", true, "v1.2 badge", "sprite"},
      {"\"Nail 1.active\"", true, "Nail 1", "active"},  // all quoted: the last dot
      {"Box", false, "", ""},
      {".x", false, "", ""},
      {"Box.", false, "", ""},
  };
  for (const Case& c : cases) {
    std::vector<Word> w;
    ASSERT_EQ(splitWords(c.word, w), "");
    std::string name, member;
    EXPECT_EQ(splitTarget(w[0], name, member), c.ok) << c.word;
    // After a refused split the two strings carry no meaning, so they are compared only when the
    // split succeeded.
    if (c.ok) {
      EXPECT_EQ(name, c.name) << c.word;
      EXPECT_EQ(member, c.member) << c.word;
    }
  }
}

// The first word after the verb decides: an unquoted number starts a point, the bare word `by`
// starts an offset, and anything else is an object's name. A further number is then the time, so
// `move Nail 0.25` has seconds while `move 3 4` has none.
TEST(ScriptParse, PointerLinesTellNamesFromPoints) {
  Command c = only("down Box");
  EXPECT_EQ(c.verb, Verb::DownObject);
  EXPECT_EQ(c.name, "Box");
  c = only("down 1.5 -2");
  EXPECT_EQ(c.verb, Verb::DownPoint);
  EXPECT_DOUBLE_EQ(c.x, 1.5);
  EXPECT_DOUBLE_EQ(c.y, -2);
  c = only("move \"Nail 1\"");
  EXPECT_EQ(c.verb, Verb::MoveObject);
  // A missing time is told by hasSeconds and not by a zero, because `move Pad 0` is a valid line
  // too.
  EXPECT_FALSE(c.hasSeconds);
  c = only("move Nail 0.25");
  EXPECT_EQ(c.verb, Verb::MoveObject);
  EXPECT_EQ(c.name, "Nail");
  EXPECT_DOUBLE_EQ(c.seconds, 0.25);
  c = only("move 3 4");
  EXPECT_EQ(c.verb, Verb::MovePoint);
  EXPECT_FALSE(c.hasSeconds);
  c = only("move 3 4 0.5");
  EXPECT_EQ(c.verb, Verb::MovePoint);
  EXPECT_DOUBLE_EQ(c.seconds, 0.5);
  c = only("move by -1 2");
  EXPECT_EQ(c.verb, Verb::MoveBy);
  EXPECT_DOUBLE_EQ(c.x, -1);
  EXPECT_DOUBLE_EQ(c.y, 2);
  c = only("move by 1 2 0.1");
  EXPECT_EQ(c.verb, Verb::MoveBy);
  EXPECT_TRUE(c.hasSeconds);
  c = only("move \"by\" 1");  // an object named "by", over one second
  EXPECT_EQ(c.verb, Verb::MoveObject);
  EXPECT_EQ(c.name, "by");
  c = only("move \"3\" 4");  // a quoted number is a name
  EXPECT_EQ(c.verb, Verb::MoveObject);
  EXPECT_EQ(c.name, "3");
}

// The value is the rest of the line after the target, cut from the source and not glued together
// from words: `[1, 2.5, 0]` would split into three words, and `Hello   there` would lose two of
// its spaces.
TEST(ScriptParse, ValuesKeepTheirSpacesAndLoseOuterQuotes) {
  Command c = only("set GameManager.is_old_position [1, 2.5, 0]   # where");
  EXPECT_EQ(c.verb, Verb::Set);
  EXPECT_EQ(c.name, "GameManager");
  EXPECT_EQ(c.member, "is_old_position");
  EXPECT_EQ(c.value, "[1, 2.5, 0]");
  c = only("expect Title.text \"Hello there\"");
  EXPECT_EQ(c.verb, Verb::ExpectValue);
  // target keeps the NAME.PROPERTY text for messages, while name and member hold the two halves
  // used for the lookup.
  EXPECT_EQ(c.target, "Title.text");
  EXPECT_EQ(c.value, "Hello there");
  c = only("expect Title.text Hello   there");
  EXPECT_EQ(c.value, "Hello   there");
  c = only("expect \"Main Camera\".tag MainCamera");
  EXPECT_EQ(c.name, "Main Camera");
  EXPECT_EQ(c.member, "tag");
}

// The word after `expect` picks the form, but only when it is unquoted; quoted, it is an object's
// name. A `~` in front of the quotes asks for a part of a line instead of the whole line.
TEST(ScriptParse, ExpectForms) {
  Command c = only("expect log \"Loading done\"");
  EXPECT_EQ(c.verb, Verb::ExpectLog);
  EXPECT_FALSE(c.contains);
  EXPECT_EQ(c.name, "Loading done");
  c = only("expect log ~\"done\"");
  EXPECT_TRUE(c.contains);
  EXPECT_EQ(c.name, "done");
  c = only("expect log \"~literal\"");  // the tilde inside quotes is text
  EXPECT_FALSE(c.contains);
  EXPECT_EQ(c.name, "~literal");
  c = only("expect nolog ~\"error\"");
  EXPECT_EQ(c.verb, Verb::ExpectNoLog);
  EXPECT_TRUE(c.contains);
  c = only("expect scene title");
  EXPECT_EQ(c.verb, Verb::ExpectScene);
  c = only("expect count tag:Nail 5");
  EXPECT_EQ(c.verb, Verb::ExpectCountTag);
  EXPECT_EQ(c.name, "Nail");
  EXPECT_EQ(c.count, 5);
  // The prefix is glued to a quoted name, so the kind has to be read from the bare part of the
  // word, and the name may hold spaces.
  c = only("expect count name:\"Nail 1\" 0");
  EXPECT_EQ(c.verb, Verb::ExpectCountName);
  EXPECT_EQ(c.name, "Nail 1");
  EXPECT_EQ(c.count, 0);
  c = only("expect \"log\".active true");  // an object named log
  EXPECT_EQ(c.verb, Verb::ExpectValue);
  EXPECT_EQ(c.name, "log");
}

// One well-formed line for each of the commands that the tests above leave out, checking the verb
// and, where it matters, where the argument ends up.
TEST(ScriptParse, OtherCommands) {
  Command c = only("start sample");
  EXPECT_EQ(c.verb, Verb::Start);
  EXPECT_EQ(c.name, "sample");
  c = only("dt 0.05");
  EXPECT_EQ(c.verb, Verb::Dt);
  EXPECT_DOUBLE_EQ(c.seconds, 0.05);
  c = only("wait 0.5");
  EXPECT_EQ(c.verb, Verb::WaitSeconds);
  c = only("wait frames 12");
  EXPECT_EQ(c.verb, Verb::WaitFrames);
  EXPECT_EQ(c.count, 12);
  c = only("call Animator.reset");
  EXPECT_EQ(c.verb, Verb::Call);
  EXPECT_EQ(c.member, "reset");
  // argument is empty when none is written, which keeps `call Animator.reset` apart from a call
  // with 0.
  EXPECT_FALSE(c.argument);
  c = only("call ParticleSystem.play -3");
  EXPECT_EQ(c.argument, -3);
  c = only("key space");
  EXPECT_EQ(c.verb, Verb::Key);
  c = only("reach carrier");
  EXPECT_EQ(c.verb, Verb::Reach);
  c = only("ads primary fill off");
  EXPECT_EQ(c.verb, Verb::Ads);
  // The words after `ads` are passed on in order, the network first.
  EXPECT_EQ(c.words, (std::vector<std::string>{"primary", "fill", "off"}));
  c = only("print GameManager.counter");
  EXPECT_EQ(c.verb, Verb::Print);
  c = only("screenshot \"out/first shot.png\"");
  EXPECT_EQ(c.verb, Verb::Screenshot);
  EXPECT_EQ(c.name, "out/first shot.png");
  c = only("up");
  EXPECT_EQ(c.verb, Verb::Up);
}

// The seed is stored beside the commands and not among them, so a script of `seed 7` and `wait 1`
// has one command. It has to be known before the scene opens, hence its place near the top.
TEST(ScriptParse, ASeedLineGoesAboveEveryLineButALeadingStart) {
  struct Case {
    const char* text;
    std::optional<uint64_t> seed;
    size_t commands;
    int errorLine;
    const char* error;
  };
  // `seed 0` is a real seed, different from having no seed line. A second line is refused even
  // when it repeats the same number, and the error carries the line of the second one.
  const Case cases[] = {
      {"wait 1\n", std::nullopt, 1, 0, ""},
      {"# picks\n\nseed 7\nwait 1\n", 7, 1, 0, ""},
      {"start sample\nseed 0\nwait 1\n", 0, 2, 0, ""},
      {"wait 1\nseed 7\n", std::nullopt, 0, 2, "`seed` goes above every line but a leading `start`"},
      {"seed 7\nstart sample\nwait 1\nseed 8\n", std::nullopt, 0, 4, "only one `seed` line"},
      {"seed 1\nseed 1\n", std::nullopt, 0, 2, "only one `seed` line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Script s = parseScript(c.text);
    EXPECT_EQ(s.errorLine, c.errorLine);
    EXPECT_EQ(s.error, c.error);
    // After an error just the message, its line and the empty command list are checked; the seed
    // is left open.
    if (c.errorLine == 0) {
      EXPECT_EQ(s.seed, c.seed);
    }
    EXPECT_EQ(s.commands.size(), c.commands);
  }
  // With the seed line above it, a `start` still leads.
  Script s = parseScript("seed 3\nstart sample\n");
  // Only `start` is left as a command here, because the seed line does not count as one.
  ASSERT_EQ(s.commands.size(), 1u);
  EXPECT_EQ(s.commands[0].verb, Verb::Start);
}

TEST(ScriptParse, LineNumbersCountBlankAndCommentLines) {
  Script s = parseScript("# header\n\nstart sample\r\n   \nwait 1\n");
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[0].name, "sample");  // no carriage return left
  EXPECT_EQ(s.commands[1].line, 5);
  EXPECT_EQ(s.commands[1].source, "wait 1");
}

// Each bad line must give its exact text, since that message is what a script's author sees. The
// limits are part of the text, so changing a limit in the parser means changing it here as well.
TEST(ScriptParse, ErrorsNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* line;
    const char* error;
  };
  // 99999999999 is a whole number but does not fit a 32-bit int (at most 2147483647), so it gets
  // its own message. The limit of 3600000 frames equals the longest wait, 3600 seconds, divided by
  // the shortest frame, 0.001.
  const Case cases[] = {
      {"jump Box", "unknown command \"jump\""},
      {"start", "expected `start SCENE`"},
      {"start a b", "expected `start SCENE`"},
      {"wait", "expected `wait SECONDS` or `wait frames N`"},
      {"wait soon", "SECONDS must be a number, got \"soon\""},
      {"wait -1", "SECONDS cannot be negative"},
      {"wait frames 1.5", "N must be a whole number, got \"1.5\""},
      {"wait frames -2", "N cannot be negative"},
      {"wait 1e12", "SECONDS must be at most 3600"},
      {"wait inf", "SECONDS must be a number, got \"inf\""},
      {"wait nan", "SECONDS must be a number, got \"nan\""},
      {"wait frames 1e12", "N must be at most 3600000"},
      {"move Box 1e12", "SECONDS must be at most 3600"},
      {"dt 0", "dt must be at least 0.001 and at most 10 seconds"},
      {"dt 1e-300", "dt must be at least 0.001 and at most 10 seconds"},
      {"dt 11", "dt must be at least 0.001 and at most 10 seconds"},
      {"set GameManager.counter", "expected `set OWNER.FIELD VALUE`"},
      {"set Box 3", "expected NAME.PROPERTY or OWNER.FIELD, got \"Box\""},
      {"set Box.x 3", "\"Box\" is neither a class with statics nor a component type"},
      {"call Nobody.run", "unknown component type \"Nobody\""},
      {"call Animator", "expected TYPE.OPERATION, got \"Animator\""},
      {"call Animator.reset x", "ARG must be a whole number, got \"x\""},
      {"call Animator.reset 99999999999", "ARG is out of range"},
      {"press", "expected `press NAME`"},
      {"down 1 2 3", "expected `down NAME` or `down X Y`"},
      {"down 1 y", "Y must be a number, got \"y\""},
      {"move", "expected `move NAME [SECONDS]`, `move X Y [SECONDS]` or `move by DX DY [SECONDS]`"},
      {"move Box soon", "SECONDS must be a number, got \"soon\""},
      {"move 1 2 3 4", "expected `move X Y [SECONDS]`"},
      {"move by 1", "expected `move by DX DY [SECONDS]`"},
      {"move by a 1", "DX must be a number, got \"a\""},
      {"up now", "expected `up`"},
      {"key", "expected `key NAME`"},
      {"reach wifi", "reach is none, carrier or local, got \"wifi\""},
      {"ads", "expected `ads NETWORK SETTING VALUE...`"},
      {"ads primary", "expected `ads primary SETTING VALUE...`"},
      {"ads primary fill no", "expected `ads primary fill on|off`"},
      {"expect", "expected `expect ...`"},
      {"expect log", "expected `expect log \"TEXT\"` or `expect log ~\"TEXT\"`"},
      {"expect log ~", "~\"TEXT\" needs a text"},
      {"expect scene", "expected `expect scene NAME`"},
      {"expect count tag:Nail", "expected `expect count tag:TAG N` or `expect count name:NAME N`"},
      {"expect count kind:Nail 1", "expected tag:TAG or name:NAME, got \"kind:Nail\""},
      {"expect count tag: 1", "the tag or name is empty"},
      {"expect count tag:Nail many", "N must be a whole number, got \"many\""},
      {"expect Box.active", "expected `expect NAME.PROP VALUE` or `expect OWNER.FIELD VALUE`"},
      {"expect Box.colour red", "unknown property \"colour\" (and \"Box\" is neither a class with statics nor a component type)"},
      {"print Box.colour", "unknown property \"colour\" (and \"Box\" is neither a class with statics nor a component type)"},
      {"screenshot", "expected `screenshot FILE`"},
      {"press \"Nail 1", "a double quote is not closed"},
      {"seed", "expected `seed N`"},
      {"seed 1.5", "N must be a whole number, got \"1.5\""},
      {"seed -1", "N cannot be negative"},
  };
  for (const Case& c : cases) {
    // The bad line is placed third, after a good command and a comment, and before another good
    // command. This shows that one error empties the whole command list, even of the `start`
    // parsed before it.
    Script s = parseScript(std::string("start sample\n# comment\n") + c.line + "\nwait 1\n");
    EXPECT_EQ(s.errorLine, 3) << c.line;
    EXPECT_EQ(s.error, c.error) << c.line;
    EXPECT_TRUE(s.commands.empty()) << c.line;
  }
}
