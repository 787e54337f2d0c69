// nail-salon: the desktop game (its front end loaded from nail-salon-desktop.so), or the
// headless runner with --headless, which loads no window, drawing or sound library.
#include <cstdio>
#include <string>
#include <vector>

#include "app/runner/headless.h"
#include "app/runner/options.h"
#ifdef SALON_HAS_DESKTOP
#include "app/front_end.h"
#endif

namespace {

// Only a headless run asked for photos draws anything: it loads the front end module for
// its offscreen renderer. Empty otherwise (and when the module cannot be loaded, which the
// runner then refuses).
salon::app::PhotoDrawer photoDrawer(const salon::app::Options& options) {
#ifdef SALON_HAS_DESKTOP
  using DrawPhoto = decltype(&salonDrawPhoto);
  if (!options.photos.empty())
    if (auto draw = reinterpret_cast<DrawPhoto>(salon::app::frontEndEntry("salonDrawPhoto"))) return draw;
#endif
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  salon::app::Options options;
  if (std::string err = salon::app::parseOptions(args, options); !err.empty()) {
    std::fprintf(stderr, "nail-salon: %s\n%s", err.c_str(), salon::app::usage());
    return 2;
  }
  if (options.help) {
    std::fputs(salon::app::usage(), stdout);
    return 0;
  }
  if (options.autoplay) {
    if (options.script.empty()) options.script = salon::app::shippedVisit(options);
    // The same visit every time, and the player's saved unlocks left alone.
    if (options.store.empty()) options.store = ":memory:";
  }
  if (options.headless) return runHeadless(options, photoDrawer(options));
#ifdef SALON_HAS_DESKTOP
  using RunDesktop = decltype(&salonRunDesktop);
  if (auto run = reinterpret_cast<RunDesktop>(salon::app::frontEndEntry("salonRunDesktop"))) return run(options);
  return 2;
#else
  std::fprintf(stderr, "nail-salon: built without the desktop front end; use --headless\n");
  return 2;
#endif
}
