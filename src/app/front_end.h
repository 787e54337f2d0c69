#pragma once
// The desktop front end (window, drawing, sound) is a module of its own, nail-salon-desktop.so,
// loaded only by a run that draws: a headless run never loads SDL, librsvg, cairo, pango, GL or
// a sound library. The module's entry points are declared here, so that the module and the
// program that looks them up agree on their types.
#include <string>

namespace engine {
class Engine;
}
namespace salon::app {
struct Options;
}

extern "C" {
// The desktop game: a window, a picture (--screenshot), autoplay or the window bench.
int salonRunDesktop(const salon::app::Options& options);
// The view of a headless run's engine as a PNG, drawn offscreen (--photos); false with
// `error` set.
bool salonDrawPhoto(engine::Engine& engine, const std::string& path, std::string& error);
}

namespace salon::app {

// An entry point of the front end module by name, the module loaded on first use from beside
// the program (a build folder) or from the install's library folder; null, said on stderr,
// when neither holds it or it lacks the entry. A loaded module stays loaded.
void* frontEndEntry(const char* name);

}  // namespace salon::app
