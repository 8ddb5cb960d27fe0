#include "engine/scene/SceneManager.h"
