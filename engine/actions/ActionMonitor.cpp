#include "engine/actions/ActionMonitor.h"
