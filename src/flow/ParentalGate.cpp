/*
 * Holds back an outgoing link until the digits of a spoken-style question are tapped in order.
 * Callers enter through openLinkOut, which checks the address and then either opens it or hands it
 * to the gate held in `instance`. From there ask stores the link with a fresh answer, keyPressed
 * checks one tap at a time, and close wipes both however the question ends.
 */
#include "flow/ParentalGate.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene_query.h"

namespace salon {

namespace {

constexpr float kUnlit = 0.3f;  // a number not tapped yet: its mark shows faintly
const char* const kNumberWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

}  // namespace

// A gate created later takes over from the earlier one.
void ParentalGate::onCreate() { instance = this; }

void ParentalGate::ask(const std::string& url) {
  const engine::SceneQuery scene(*this);
  if (!panel || !question) {
    scene.error("no panel or question to ask with: the link stays closed");
    return;
  }
  // Three different digits: a question read aloud as "seven, two, nine".
  digits_.clear();
  // Repeats are drawn again: 7, 7, 2, 9 ends as 7, 2, 9. A digit must stay below 10 because it
  // indexes kNumberWords.
  while (digits_.size() < kAnswerLength) {
    const int digit = engine().random().range(0, 10);
    if (std::find(digits_.begin(), digits_.end(), digit) == digits_.end()) digits_.push_back(digit);
  }
  std::string words;
  for (int digit : digits_) words += (words.empty() ? "" : ", ") + std::string(kNumberWords[digit]);
  question->text = words;
  waiting_ = url;
  // A new question may replace one that is half answered, so the count starts over before the
  // marks are redrawn.
  entered_ = 0;
  showProgress();
  panel->setActive(true);
}

void ParentalGate::showProgress() {
  // With two digits entered, marks 0 and 1 are fully opaque and mark 2 is at 0.3. Empty entries
  // are skipped.
  for (size_t i = 0; i < progress.size(); ++i)
    if (engine::Image* mark = progress[i].get()) mark->color.a = i < entered_ ? 1.0f : kUnlit;
}

void ParentalGate::keyPressed(int digit) {
  // The second test also protects the index below: after close() there are no digits, and 0 >= 0
  // returns.
  if (!showing() || entered_ >= digits_.size()) return;
  if (digit != digits_[entered_]) {
    close();
    return;
  }
  ++entered_;
  showProgress();
  if (entered_ < digits_.size()) return;
  // Copied first because close() clears waiting_; the panel is then already hidden when the link
  // opens.
  const std::string url = waiting_;
  close();
  engine().links().open(url);
}

void ParentalGate::close() {
  waiting_.clear();
  digits_.clear();
  entered_ = 0;
  if (panel) panel->setActive(false);
}

std::string ParentalGate::answer() const {
  std::string s;
  for (int digit : digits_) s += static_cast<char>('0' + digit);
  return s;
}

void ParentalGate::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("panel", panel).field("question", question).field("progress", progress);
  d.op("keyPressed", &ParentalGate::keyPressed).op("close", &ParentalGate::close);
}

void openLinkOut(const engine::Component& asker, const std::string& url) {
  const engine::SceneQuery scene(asker);
  engine::Engine& e = asker.engine();
  // Checked ahead of the gate setting, so it holds with the gate switched off too.
  if (!engine::Links::isWebAddress(url)) {
    scene.error("\"" + url + "\" is not a web address; not opened");
    return;
  }
  if (!e.assets().linkBook().parentalGate()) {
    e.links().open(url);
    return;
  }
  if (ParentalGate* gate = ParentalGate::instance.get())
    gate->ask(url);
  else
    scene.error("no parental gate in the scene: \"" + url + "\" stays closed");
}

SALON_COMPONENT(ParentalGate);
SALON_STATICS_RESET(ParentalGate, [] { ParentalGate::instance.reset(); });

}  // namespace salon
