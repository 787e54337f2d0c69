#pragma once
// The panel that stands between a child and every link out of the game. It asks for three
// numbers written in words, to be tapped in that order on a keypad of digits: a grown-up
// reads them at once, a child who cannot read yet taps at random. The right answer opens
// the link that waits; a wrong key, the close button or a tap beside the panel closes it
// and opens nothing. Its backdrop covers the whole view above every other canvas, so no
// press meant for the panel reaches the scene behind it.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/ui.h"

namespace salon {

class ParentalGate : public engine::Component {
 public:
  static inline engine::Ref<ParentalGate> instance;  // the scene's gate
  static constexpr int kAnswerLength = 3;

  engine::Ref<engine::Object> panel;    // the backdrop, the keypad and the question; hidden until asked
  engine::Ref<engine::Text> question;   // the numbers, in words
  std::vector<engine::Ref<engine::Image>> progress;  // one per number: lit once it is tapped

  void onCreate() override;
  // Shows a new question, drawn from the engine's random numbers; the right answer opens `url`.
  void ask(const std::string& url);
  void keyPressed(int digit);  // a key of the keypad, 0 to 9
  void close();                // opens nothing

  bool showing() const { return panel && panel->activeInHierarchy(); }
  // The digits to tap, in order ("729"); empty while nothing is asked.
  std::string answer() const;
  void describe(engine::Describer& d) override;

 private:
  void showProgress();

  std::string waiting_;     // the link the right answer opens
  std::vector<int> digits_;  // the answer
  size_t entered_ = 0;       // how many of them were tapped
};

// The one way out of the game for a link: through the scene's gate when the links file
// keeps it on (the default), else at once. An address that is not a plain web address, or
// a gate the scene lacks, opens nothing and is said in one error line by `asker`.
void openLinkOut(const engine::Component& asker, const std::string& url);

}  // namespace salon
