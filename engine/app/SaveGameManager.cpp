#include "engine/app/SaveGameManager.h"
