#include "platform/tween.h"
// (being written)
