#include "engine/app/CameraManager.h"
