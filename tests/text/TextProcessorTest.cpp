#include "TextFixture.h"
