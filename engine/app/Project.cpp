#include "engine/app/Project.h"
