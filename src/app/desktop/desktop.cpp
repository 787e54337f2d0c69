#include "app/runner/options.h"
int runDesktop(const salon::app::Options&) { return 0; }
