#include "engine/app/InputManager.h"
