#pragma once
// Controller of the title scene "mainScene": a short intro of looping tweens, the play
// button and the three outbound links (each behind the parental gate).
#include <string>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/sequence.h"

namespace salon {

class mainSceneScript : public engine::Component {
 public:
  static inline engine::Ref<mainSceneScript> instance;

  void onCreate() override;
  void onStart() override;

  void playBtnFun();
  void rateUs();
  void moreFun();
  void PrivacyPolicy();

  void describe(engine::Describer& d) override;

 private:
  engine::TimedSequence intro();
  engine::TimedSequence playSequence();
  // Opens the address stored under `key` in the links file, behind the parental gate.
  void openLink(const char* key);
};

}  // namespace salon
