#include "engine/app/Platform.h"
