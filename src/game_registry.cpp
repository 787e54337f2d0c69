// The game's component types register themselves where they are defined; this
// translation unit only anchors the library so that it exists before any game
// class does.
namespace salon { int gameLibraryAnchor = 0; }
