#include "app/runner/options.h"
int runHeadless(const salon::app::Options&) { return 0; }
