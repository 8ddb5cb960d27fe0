#include "engine/network/Transport.h"
