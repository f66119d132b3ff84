#include "game/menus/test.h"

// test has no behaviour: its fields are all there is.
