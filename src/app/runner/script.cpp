/*
 * Turns script text into a list of checked commands, or into one error with its line number and no
 * commands. parseScript takes the text line by line; splitWords cuts a line into words that
 * remember which characters were quoted, and a LineParser matches them to a command form and fills
 * a Command. Owner and type names are checked against the type registry here, so types must be
 * registered before parsing, while scene objects and field names are looked up when the script
 * runs.
 */
#include "app/runner/script.h"

#include <algorithm>
#include "platform/compat/charconv.h"
#include <cmath>
#include <sstream>

#include "app/runner/ad_settings.h"
#include "app/runner/options.h"
#include "platform/codecs.h"
#include "platform/registry.h"

namespace salon::app {

namespace {

// As many of the shortest frames as fit in the longest run.
constexpr long long kLongestFrames = static_cast<long long>(kLongestSeconds / kShortestFrame + 0.5);

// The whole of `s` must be one finite number: `1.5x` and an empty string fail. from_chars accepts
// no leading plus, so one is skipped first. `out` may have been written even when this returns
// false.
bool parseDouble(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = engine::compat::from_chars(b, e, out);
  return !s.empty() && ec == std::errc() && p == e && std::isfinite(out);
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Escapes the same two characters that splitWords unescapes, so a one-line text reads back
// unchanged.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Dots force quotes when canHaveDots is false, as for the owner side of NAME.MEMBER: the owner
// `Nail.1` is written `"Nail.1".x`, which splitTarget then cuts at the bare dot.
std::string asWord(const std::string& text, bool canHaveDots) {
  const bool plain = !text.empty() && text.find_first_of(canHaveDots ? " \t\"#" : " \t\"#.") == std::string::npos;
  return plain ? text : quoted(text);
}

bool Word::plain() const { return std::find(quoted.begin(), quoted.end(), true) == quoted.end(); }

// Quoting any part of a number makes it a text. `out` may be null and is written only on success,
// so a caller's default survives a failure.
bool Word::isNumber(double* out) const {
  if (!plain()) return false;
  double v = 0;
  if (!parseDouble(text, v)) return false;
  if (out) *out = v;
  return true;
}

// Quoted and bare pieces that touch form one word: `"Main Camera".x` becomes `Main Camera.x`, with
// the first eleven characters marked as quoted and `.x` not. `text` and `quoted` must keep the
// same length, since splitTarget indexes both. A pair of quotes with nothing inside still gives a
// word, with an empty text.
std::string splitWords(const std::string& line, std::vector<Word>& words) {
  words.clear();
  const size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  // Appends line[from, to) to the word, each character marked quoted or not.
  auto take = [&](Word& w, size_t from, size_t to, bool quoted) {
    w.text.append(line, from, to - from);
    w.quoted.insert(w.quoted.end(), to - from, quoted);
  };
  size_t i = 0;
  while (i < n) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n || line[i] == '#') break;
    Word w;
    // The word runs on across quote marks and ends at a blank or a bare `#`, so `a#b` gives the
    // word `a` and the rest is a comment.
    while (i < n && !blank(line[i]) && line[i] != '#') {
      if (line[i] != '"') {
        const size_t from = i;
        while (i < n && line[i] != '"' && !blank(line[i]) && line[i] != '#') ++i;
        take(w, from, i, false);
        continue;
      }
      ++i;  // the opening quote
      for (;;) {
        const size_t from = i;
        while (i < n && line[i] != '"' && line[i] != '\\') ++i;
        take(w, from, i, true);
        if (i >= n) return "a double quote is not closed";
        if (line[i] == '"') break;
        // A backslash: before a quote or a backslash it stands for that character.
        const bool escapes = i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\');
        // Skips the backslash when it escapes something and keeps it otherwise: inside quotes `\"`
        // gives one quote, while `\n` stays two characters.
        if (escapes) ++i;
        take(w, i, i + 1, true);
        ++i;
      }
      ++i;  // the closing quote
    }
    words.push_back(std::move(w));
  }
  return {};
}

// Searches backwards for the last bare dot. `name` and `member` are written only on success.
bool splitTarget(const Word& w, std::string& name, std::string& member) {
  size_t dot = std::string::npos;
  for (size_t i = w.text.size(); i-- > 0;)
    if (w.text[i] == '.' && !w.quoted[i]) {
      dot = i;
      break;
    }
  // Without a bare dot the last quoted one splits the word, so `"Main Camera.x"` works like `"Main
  // Camera".x`.
  if (dot == std::string::npos) dot = w.text.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= w.text.size()) return false;
  name = w.text.substr(0, dot);
  member = w.text.substr(dot + 1);
  return true;
}

// These names have to match the branches of readProperty in the script player. A name without a
// branch would parse and then be reported as unknown when it is read; a branch without a name here
// would not be reached.
const std::vector<std::string>& objectProperties() {
  static const std::vector<std::string> props{"active", "x", "y", "z", "lx", "ly", "lz", "sx", "sy", "rz",
                                              "alpha", "sprite", "renderer", "collider", "button",
                                              "interactable", "fill", "text", "tag", "playing"};
  return props;
}

bool isObjectProperty(const std::string& prop) {
  const auto& p = objectProperties();
  return std::find(p.begin(), p.end(), prop) != p.end();
}

namespace {

// The state for one line, dropped after it. `raw` is a reference, so the line must outlive the
// parser. The checks set `error` and return false, which lets them chain with `||`; `cmd` may be
// half filled by then and is not used.
struct LineParser {
  const std::string& raw;
  std::vector<Word> w;
  Command cmd;
  std::string error;

  bool fail(std::string what) {
    error = std::move(what);
    return false;
  }
  // Wants the exact number of words, the verb included. `form` is put between backticks, so a
  // caller that offers two forms writes the inner backticks itself.
  bool needWords(size_t n, const char* form) {
    if (w.size() != n) return fail(std::string("expected `") + form + "`");
    return true;
  }
  bool number(size_t i, double& out, const char* what) {
    if (!w[i].isNumber(&out)) return fail(std::string(what) + " must be a number, got \"" + w[i].text + "\"");
    return true;
  }
  // Accepts 0 up to kLongestSeconds, both included. isNumber has already refused infinities and
  // NaN, so two comparisons are enough.
  bool seconds(size_t i) {
    if (!number(i, cmd.seconds, "SECONDS")) return false;
    if (cmd.seconds < 0) return fail("SECONDS cannot be negative");
    if (cmd.seconds > kLongestSeconds) return fail("SECONDS must be at most " + engine::codec::formatNumber(kLongestSeconds));
    cmd.hasSeconds = true;
    return true;
  }
  // Goes through a double, so `5.0` and `1e3` count as whole. Up to 1e15 a double holds each whole
  // number exactly and the cast cannot overflow.
  bool wholeNumber(size_t i, long long& out, const char* what) {
    double v = 0;
    if (!w[i].isNumber(&v) || v != std::floor(v) || std::abs(v) > 1e15)
      return fail(std::string(what) + " must be a whole number, got \"" + w[i].text + "\"");
    out = static_cast<long long>(v);
    return true;
  }
  // VALUE: the rest of the line (JSON lists keep their spaces); one quoted word loses its quotes.
  std::string valueFrom(size_t i) { return w.size() == i + 1 ? w[i].text : rawFrom(i); }
  // The raw characters of the line from word i on, comment removed.
  std::string rawFrom(size_t wordIndex) {
    // Walks the raw line with the same word boundaries as splitWords, so the word indexes agree.
    // For `set A.b [1, 2]  # c` and index 2, keepFrom stops at `[` and keepTo after `]`: the inner
    // blank survives, the trailing blanks and the comment go.
    size_t i = 0, word = 0, keepFrom = std::string::npos, keepTo = 0;
    bool inQuotes = false;
    while (i < raw.size()) {
      while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\r')) ++i;
      if (i >= raw.size() || raw[i] == '#') break;
      const size_t start = i;
      while (i < raw.size()) {
        const char c = raw[i];
        if (inQuotes) {
          // Steps over the character after a backslash, so that an escaped quote does not end the
          // quoted part.
          if (c == '\\' && i + 1 < raw.size()) ++i;
          else if (c == '"') inQuotes = false;
        } else if (c == '"') {
          inQuotes = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '#') {
          break;
        }
        ++i;
      }
      if (word == wordIndex) keepFrom = start;
      if (word >= wordIndex) keepTo = i;
      ++word;
    }
    if (keepFrom == std::string::npos) return {};
    return raw.substr(keepFrom, keepTo - keepFrom);
  }
  // Rebuilds `target` with the owner quoted where needed, so messages show it the way a script
  // would write it.
  bool target(size_t i) {
    if (!splitTarget(w[i], cmd.name, cmd.member)) return fail("expected NAME.PROPERTY or OWNER.FIELD, got \"" + w[i].text + "\"");
    cmd.target = asWord(cmd.name, false) + "." + cmd.member;
    return true;
  }
  static bool isOwner(const std::string& name) {
    auto& reg = engine::TypeRegistry::get();
    return reg.statics(name) || reg.find(name);
  }

  // `w` holds the line's words, at least one.
  bool parse() {
    // The verb is matched by its text, quoted or not. Where a word could also be a name, as with
    // `by` or the words after `expect`, the code also asks for it to be bare.
    const std::string& verb = w[0].text;
    auto arg = [&](size_t i) -> const std::string& { return w[i].text; };
    if (verb == "start") {
      cmd.verb = Verb::Start;
      if (!needWords(2, "start SCENE")) return false;
      cmd.name = arg(1);
    } else if (verb == "set") {
      cmd.verb = Verb::Set;
      if (w.size() < 3) return fail("expected `set OWNER.FIELD VALUE`");
      if (!target(1)) return false;
      if (!isOwner(cmd.name))
        return fail("\"" + cmd.name + "\" is neither a class with statics nor a component type");
      // One quoted word loses its quotes, so `set A.b "x y"` stores x y. With more words the raw
      // text is kept, quotes included.
      cmd.value = valueFrom(2);
    } else if (verb == "dt") {
      cmd.verb = Verb::Dt;
      if (!needWords(2, "dt SECONDS") || !seconds(1)) return false;
      // This narrower range keeps the frame length above zero; the player divides by it to count
      // the steps of a timed `move`.
      if (cmd.seconds < kShortestFrame || cmd.seconds > kLongestFrame)
        return fail("dt must be at least " + engine::codec::formatNumber(kShortestFrame) + " and at most " +
                    engine::codec::formatNumber(kLongestFrame) + " seconds");
    } else if (verb == "wait") {
      // Anything but three words with `frames` is read as the SECONDS form, so a lone `wait
      // frames` is reported as SECONDS not being a number.
      if (w.size() == 3 && arg(1) == "frames") {
        cmd.verb = Verb::WaitFrames;
        if (!wholeNumber(2, cmd.count, "N")) return false;
        if (cmd.count < 0) return fail("N cannot be negative");
        if (cmd.count > kLongestFrames) return fail("N must be at most " + std::to_string(kLongestFrames));
      } else {
        cmd.verb = Verb::WaitSeconds;
        if (!needWords(2, "wait SECONDS` or `wait frames N") || !seconds(1)) return false;
      }
    } else if (verb == "call") {
      cmd.verb = Verb::Call;
      if (w.size() != 2 && w.size() != 3) return fail("expected `call TYPE.OPERATION [ARG]`");
      if (!splitTarget(w[1], cmd.name, cmd.member))
        return fail("expected TYPE.OPERATION, got \"" + arg(1) + "\"");
      cmd.target = asWord(cmd.name, false) + "." + cmd.member;
      if (!engine::TypeRegistry::get().find(cmd.name)) return fail("unknown component type \"" + cmd.name + "\"");
      if (w.size() == 3) {
        long long n = 0;
        if (!wholeNumber(2, n, "ARG")) return false;
        // Checked as a long long before it is narrowed to the int that an operation takes.
        if (n < INT32_MIN || n > INT32_MAX) return fail("ARG is out of range");
        cmd.argument = static_cast<int>(n);
      }
    } else if (verb == "press") {
      cmd.verb = Verb::Press;
      if (!needWords(2, "press NAME")) return false;
      cmd.name = arg(1);
    } else if (verb == "down") {
      if (w.size() == 2) {
        cmd.verb = Verb::DownObject;
        cmd.name = arg(1);
      } else if (w.size() == 3) {
        cmd.verb = Verb::DownPoint;
        if (!number(1, cmd.x, "X") || !number(2, cmd.y, "Y")) return false;
      } else {
        return fail("expected `down NAME` or `down X Y`");
      }
    } else if (verb == "move") {
      // A quoted "by" is an object's name: `move "by" 2` goes to the object called by, in two
      // seconds.
      const bool by = w.size() >= 2 && arg(1) == "by" && w[1].plain();
      if (by) {
        cmd.verb = Verb::MoveBy;
        if (w.size() != 4 && w.size() != 5) return fail("expected `move by DX DY [SECONDS]`");
        if (!number(2, cmd.x, "DX") || !number(3, cmd.y, "DY")) return false;
        if (w.size() == 5 && !seconds(4)) return false;
      } else if (w.size() >= 3 && w[1].isNumber() && w[2].isNumber()) {
        // Two bare numbers are a point. An object named 12 must therefore be quoted when a
        // duration follows: `move "12" 3`.
        cmd.verb = Verb::MovePoint;
        if (w.size() > 4) return fail("expected `move X Y [SECONDS]`");
        // The results can be ignored, since the condition above has already found both words to be
        // numbers.
        number(1, cmd.x, "X");
        number(2, cmd.y, "Y");
        if (w.size() == 4 && !seconds(3)) return false;
      } else {
        cmd.verb = Verb::MoveObject;
        if (w.size() != 2 && w.size() != 3) return fail("expected `move NAME [SECONDS]`, `move X Y [SECONDS]` or `move by DX DY [SECONDS]`");
        cmd.name = arg(1);
        if (w.size() == 3 && !seconds(2)) return false;
      }
    } else if (verb == "up") {
      cmd.verb = Verb::Up;
      if (!needWords(1, "up")) return false;
    } else if (verb == "key") {
      cmd.verb = Verb::Key;
      if (!needWords(2, "key NAME")) return false;
      cmd.name = arg(1);
    } else if (verb == "ads") {
      cmd.verb = Verb::Ads;
      if (w.size() < 2) return fail("expected `ads NETWORK SETTING VALUE...`");
      // Leaves out the verb and passes on the texts alone, without the marks of what was quoted.
      for (size_t i = 1; i < w.size(); ++i) cmd.words.push_back(arg(i));
      if (auto err = checkAdWords(cmd.words); !err.empty()) return fail(err);
    } else if (verb == "reach") {
      cmd.verb = Verb::Reach;
      if (!needWords(2, "reach none|carrier|local")) return false;
      cmd.name = arg(1);
      if (cmd.name != "none" && cmd.name != "carrier" && cmd.name != "local")
        return fail("reach is none, carrier or local, got \"" + cmd.name + "\"");
    } else if (verb == "expect") {
      return parseExpect();
    } else if (verb == "print") {
      cmd.verb = Verb::Print;
      if (!needWords(2, "print NAME.PROP` or `print OWNER.FIELD")) return false;
      if (!target(1)) return false;
      // A known property lets any owner name through, because the scene's objects cannot be
      // checked before the script runs.
      if (!isObjectProperty(cmd.member) && !isOwner(cmd.name))
        return fail(unknownMemberMessage());
    } else if (verb == "screenshot") {
      cmd.verb = Verb::Screenshot;
      if (!needWords(2, "screenshot FILE")) return false;
      cmd.name = arg(1);
    } else {
      return fail("unknown command \"" + verb + "\"");
    }
    return true;
  }

  // Makes no Command: the number goes to Script::seed, which has to be in force before the start
  // scene opens. That is why any earlier command but a single leading `start` refuses it.
  // wholeNumber limits the seed to 1e15.
  bool parseSeed(const Script& script, uint64_t& out) {
    const auto& c = script.commands;
    if (script.seed) return fail("only one `seed` line");
    if (!c.empty() && !(c.size() == 1 && c[0].verb == Verb::Start))
      return fail("`seed` goes above every line but a leading `start`");
    long long n = 0;
    if (!needWords(2, "seed N") || !wholeNumber(1, n, "N")) return false;
    if (n < 0) return fail("N cannot be negative");
    out = static_cast<uint64_t>(n);
    return true;
  }

  std::string unknownMemberMessage() const {
    return "unknown property \"" + cmd.member + "\" (and \"" + cmd.name +
           "\" is neither a class with statics nor a component type)";
  }

  // Tries the bare keywords first and takes the rest as a property or field with a value.
  bool parseExpect() {
    if (w.size() < 2) return fail("expected `expect ...`");
    const std::string& what = w[1].text;
    const bool keyword = w[1].plain();
    static const std::pair<const char*, Verb> kLineVerbs[] = {
        {"log", Verb::ExpectLog},   {"nolog", Verb::ExpectNoLog},   {"ads", Verb::ExpectAds},
        {"noads", Verb::ExpectNoAds}, {"link", Verb::ExpectLink}, {"nolink", Verb::ExpectNoLink}};
    const auto lineVerb = std::find_if(std::begin(kLineVerbs), std::end(kLineVerbs),
                                       [&](const auto& v) { return what == v.first; });
    if (keyword && lineVerb != std::end(kLineVerbs)) {
      cmd.verb = lineVerb->second;
      if (w.size() != 3) return fail("expected `expect " + what + " \"TEXT\"` or `expect " + what + " ~\"TEXT\"`");
      const Word& t = w[2];
      // The tilde counts only outside quotes: `~"saved"` looks for saved within a line, while
      // `"~saved"` has to equal a whole line. The empty test comes first, because `text[0]` and
      // `quoted[0]` need a character.
      cmd.contains = !t.text.empty() && t.text[0] == '~' && !t.quoted[0];
      cmd.name = cmd.contains ? t.text.substr(1) : t.text;
      if (cmd.contains && cmd.name.empty()) return fail("~\"TEXT\" needs a text");
      return true;
    }
    if (keyword && what == "scene") {
      cmd.verb = Verb::ExpectScene;
      if (!needWords(3, "expect scene NAME")) return false;
      cmd.name = w[2].text;
      return true;
    }
    if (keyword && what == "count") {
      if (w.size() != 4) return fail("expected `expect count tag:TAG N` or `expect count name:NAME N`");
      const std::string& sel = w[2].text;
      // rfind at position 0 is a prefix test, and its success means that `quoted[0]` exists. Only
      // the first character must be bare, so `tag:"My Tag"` is accepted.
      if (sel.rfind("tag:", 0) == 0 && !w[2].quoted[0]) {
        cmd.verb = Verb::ExpectCountTag;
        cmd.name = sel.substr(4);
      } else if (sel.rfind("name:", 0) == 0 && !w[2].quoted[0]) {
        cmd.verb = Verb::ExpectCountName;
        cmd.name = sel.substr(5);
      } else {
        return fail("expected tag:TAG or name:NAME, got \"" + sel + "\"");
      }
      if (cmd.name.empty()) return fail("the tag or name is empty");
      if (!wholeNumber(3, cmd.count, "N")) return false;
      cmd.target = (cmd.verb == Verb::ExpectCountTag ? "tag:" : "name:") + asWord(cmd.name);
      return true;
    }
    cmd.verb = Verb::ExpectValue;
    if (w.size() < 3) return fail("expected `expect NAME.PROP VALUE` or `expect OWNER.FIELD VALUE`");
    if (!target(1)) return false;
    if (!isObjectProperty(cmd.member) && !isOwner(cmd.name)) return fail(unknownMemberMessage());
    cmd.value = valueFrom(2);
    return true;
  }
};

}  // namespace

// Stops at the first bad line and clears the commands, so a script with an error has nothing left
// to run. Blank and comment lines give no command but are counted, which keeps the reported
// numbers true to the text.
Script parseScript(const std::string& text) {
  Script script;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    LineParser p{line, {}, {}, {}};
    if (auto err = splitWords(line, p.w); !err.empty()) {
      script.errorLine = number;
      script.error = err;
      script.commands.clear();
      return script;
    }
    if (p.w.empty()) continue;
    p.cmd.line = number;
    p.cmd.source = trim(line);
    // `seed` goes its own way because its check needs the script read so far, which parse() is not
    // given.
    const bool seedLine = p.w[0].text == "seed" && p.w[0].plain();
    uint64_t seed = 0;
    if (seedLine ? !p.parseSeed(script, seed) : !p.parse()) {
      script.errorLine = number;
      script.error = p.error;
      script.commands.clear();
      return script;
    }
    if (seedLine) script.seed = seed;
    else script.commands.push_back(std::move(p.cmd));
  }
  return script;
}

}  // namespace salon::app
