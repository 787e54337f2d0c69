#pragma once
// Scenario scripts: one command a line, parsed before anything runs so that a typo
// at the end of a long script is reported before the first frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace salon::app {

// A word of a script line. Double quotes group spaces into a word (`"Nail 1"`,
// `"Main Camera".x`); `\"` and `\\` escape inside quotes.
struct Word {
  std::string text;           // without the quotes
  std::vector<bool> quoted;   // per character of `text`: written inside quotes
  bool isNumber(double* out = nullptr) const;  // unquoted and a number
  bool plain() const;                          // nothing of it was quoted
};

// How a script writes a text as one word: as is, or in double quotes with `\"` and
// `\\` when it is empty or holds spaces, quotes, dots or `#`.
std::string asWord(const std::string& text, bool canHaveDots = true);
// Always in double quotes, escaped the same way.
std::string quoted(const std::string& text);

// Splits a line into words; `#` outside quotes starts a comment. Empty on success.
std::string splitWords(const std::string& line, std::vector<Word>& words);

// NAME.MEMBER: the last dot outside quotes splits it (the last dot at all when the
// whole word was quoted). False when there is no dot or one side is empty.
bool splitTarget(const Word& w, std::string& name, std::string& member);

enum class Verb {
  Start, Set, Dt, WaitSeconds, WaitFrames, Call,
  Press, DownObject, DownPoint, MoveObject, MovePoint, MoveBy, Up, Key,
  Ads, Reach,
  ExpectLog, ExpectNoLog, ExpectAds, ExpectNoAds, ExpectLink, ExpectNoLink, ExpectScene, ExpectValue, ExpectCountTag, ExpectCountName,
  Print, Screenshot,
};

struct Command {
  Verb verb = Verb::Up;
  int line = 0;          // 1-based line number in the script
  std::string source;    // the line as written, trimmed
  std::string name;      // scene, object, owner, type, key, text, tag, file
  std::string member;    // property, field or operation
  std::string value;     // the expected or written value, as text
  std::string target;    // NAME.MEMBER as a script writes it (for print and messages)
  bool contains = false;        // expect log ~"TEXT" (and expect ads, expect link)
  double x = 0, y = 0;          // points and offsets (world units)
  double seconds = 0;           // dt, wait, move
  bool hasSeconds = false;
  long long count = 0;          // wait frames N, expect count ... N
  std::optional<int> argument;  // call TYPE.OPERATION ARG
  std::vector<std::string> words;  // ads NETWORK SETTING VALUE... (or ads close, ads viewer manual, ...)
};

struct Script {
  std::vector<Command> commands;
  // `seed N`, above every line but a leading `start`: the random numbers' seed, set
  // before the start scene opens, so that the script holds whatever --seed says.
  std::optional<uint64_t> seed;
  int errorLine = 0;      // 0: parsed cleanly
  std::string error;      // what is wrong on errorLine
};

// The object properties `expect NAME.PROP` knows.
const std::vector<std::string>& objectProperties();
bool isObjectProperty(const std::string& prop);

Script parseScript(const std::string& text);

}  // namespace salon::app
