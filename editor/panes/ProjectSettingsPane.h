#pragma once
// The settings kept in the project file, in six sections picked from a sidebar: general information and
// the stage, clocks, controller set-up, achievements, export targets and the editor's MCP server. Every
// change goes through the editor interface; after a frame in which an edit was completed the project file
// is saved. The controller and achievement sections are the contents of the two panes embedded here, which
// save by themselves. Main thread only.

#include "editor/panes/AchievementsPane.h"
#include "editor/panes/ControllerSetupPane.h"
#include "editor/panes/DrawnItems.h"
#include "editor/shell/Pane.h"

#include <cstdint>

class ProjectSettingsPane : public Pane
{
public:
    static constexpr int32_t kSectionCount = 6;
    // The largest stage side the pane stores: a render target of the stage's size must still be made.
    static constexpr int32_t kMaximumStageSide = 16384;

    ProjectSettingsPane();

    void DrawContents(const uint16_t* stageTextures) override;

    int32_t currentSection = 0;
    ControllerSetupPane controllerSetup;
    AchievementsPane achievements;
    // The named fields and buttons of the last frame (the embedded panes keep their own).
    DrawnItems drawn;
    // What the MCP port field holds, stored or not.
    int32_t GetPortField() const { return mPortField; }

private:
    bool DrawGeneral();
    bool DrawClocks();
    bool DrawTargets();
    bool DrawMcpServer();
    bool DrawTarget(int32_t index, uint64_t& doomed);

    // What the port field shows; stored only when it is a port.
    int32_t mPortField = -1;
    char mNewClock[256] = "";
};
