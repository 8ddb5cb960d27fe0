#include "engine/render/RenderContext.h"
