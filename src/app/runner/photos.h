#pragma once
// Keeping the photo the game asks for (Engine::photos): where it goes and what it is
// called. The drawing itself is the front end's: a function that writes the view as a PNG.
#include <ctime>
#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace salon::app {

// Draws the engine's view into a PNG file at `path`; false with `error` set.
using PhotoDrawer = std::function<bool(engine::Engine& engine, const std::string& path, std::string& error)>;

// The folder the game keeps its photos in on the desktop: "Nail Salon" in the user's
// pictures folder, which is XDG_PICTURES_DIR of user-dirs.dirs (in XDG_CONFIG_HOME, else
// ~/.config) when that names one, else ~/Pictures. Read from the file, no program run.
std::string desktopPhotoFolder();

// A free name in `folder` for a photo taken at `when` (local time):
// "Nail Salon 2026-12-26 10-15-30.png", then " 2", " 3"... within the same second.
std::string photoPath(const std::string& folder, std::time_t when);

// Answers the engine's waiting request, if there is one: makes the folder and has `draw`
// write the file. A folder or a file that cannot be written costs one error line, and
// the game goes on without the photo.
void keepWaitingPhoto(engine::Engine& engine, const std::string& folder, const PhotoDrawer& draw);

}  // namespace salon::app
