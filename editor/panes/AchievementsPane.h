#pragma once
// The project's achievements: each with its name, its type and the project variable that keeps its
// progress; achievements are added and deleted here. Every change goes through the editor interface and
// the project file is saved after it. The Project Settings pane draws the same contents in its
// "Achievements" section. Main thread only.

#include "editor/panes/DrawnItems.h"
#include "editor/shell/Pane.h"

class AchievementsPane : public Pane
{
public:
    AchievementsPane();

    void DrawContents(const uint16_t* stageTextures) override;
    // The pane's rows without a window of their own (the Project Settings pane embeds them).
    void DrawRows();

    // The named fields and buttons of the last frame.
    DrawnItems drawn;
};
