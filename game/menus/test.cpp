#include "game/menus/test.h"
