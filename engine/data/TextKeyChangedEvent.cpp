#include "engine/data/TextKeyChangedEvent.h"
