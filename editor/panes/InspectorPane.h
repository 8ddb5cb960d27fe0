#pragma once
#include "editor/shell/Pane.h"

class InspectorPane : public Pane
{
public:
    InspectorPane();
    static int32_t sObjectChosenFrame;
};
