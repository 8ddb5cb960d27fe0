#include "engine/app/ScreenEffects.h"
