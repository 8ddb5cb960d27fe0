#include "engine/app/AchievementManager.h"
