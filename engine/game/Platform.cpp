#include "engine/game/Platform.h"
