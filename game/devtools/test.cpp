#include "game/devtools/test.h"
