#pragma once
// The stage's tool box: four icon buttons that switch the stage's mouse tool (selection, region, text box,
// zoom), the current one shown pressed. Main thread only.

#include "editor/shell/Pane.h"

class ToolsPane : public Pane
{
public:
    ToolsPane();
    void DrawContents(const uint16_t* stageTextures) override;
};
