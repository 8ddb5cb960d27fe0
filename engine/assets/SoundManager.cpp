#include "engine/assets/SoundManager.h"
