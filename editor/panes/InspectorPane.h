#pragma once
#include "editor/shell/Pane.h"

#include <cstdint>

class InspectorPane : public Pane
{
public:
    InspectorPane();
    static int32_t sObjectChosenFrame;
};
