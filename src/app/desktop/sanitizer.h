#pragma once
// What the front end does for the leak checker of sanitizer builds (nothing elsewhere).

namespace salon::desktop {

// System libraries keep caches to the end of the process, which the leak checker is told
// to leave alone by the library they come from (tests/support/lsan.supp). Mesa unloads
// its GL driver with the window and leaves those stacks nameless: call this once the
// window's renderer is made, and every library loaded by then stays loaded.
void keepLibrariesForLeakReports();

}  // namespace salon::desktop
