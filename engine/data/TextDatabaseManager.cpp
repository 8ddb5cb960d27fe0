#include "engine/data/TextDatabaseManager.h"
