#include "engine/app/FocusManager.h"
