#include "engine/scene/PhysicsManager.h"
