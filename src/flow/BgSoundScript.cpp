#include "flow/BgSoundScript.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace salon {

void BgSoundScript::onCreate() {
  if (BgSoundScript* live = instance.get(); live && live != this) {
    engine().destroy(object());
    return;
  }
  instance = this;
}

void BgSoundScript::onStart() { engine().keepAcrossLoads(object()); }

SALON_COMPONENT(BgSoundScript);
SALON_STATICS_RESET(BgSoundScript, [] { BgSoundScript::instance.reset(); });

}  // namespace salon
