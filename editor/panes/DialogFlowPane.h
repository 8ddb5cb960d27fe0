#pragma once
// A window that shows the dialog script of one dialog-flow component as a flow of blocks: each block's
// action name, label, text, variable assignments, branch options and conditional jumps, with links that
// scroll to their target block. A block's action name and text are edited in place. The Inspector opens one
// window per component and the shell owns it once registered; closing it saves the dialog through the
// editor interface. Main thread only.

#include "editor/shell/Pane.h"

#include <cstdint>
#include <string>
#include <vector>

class DialogFlowPane : public Pane
{
public:
    DialogFlowPane(Pane* creator, uint64_t object, int32_t component);
    ~DialogFlowPane() override;
    void RequestRefresh() override;
    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;
    void EndWindow(const uint16_t* stageTextures) override;

    // The registered window of that component (the last one when several are), or null.
    static DialogFlowPane* FindDialogFlowWindow(uint64_t object, int32_t component);
    // Focuses the component's window, else opens one for it.
    static void Open(Pane* creator, uint64_t object, int32_t component);

    uint64_t GetObject() const { return mObject; }
    int32_t GetComponent() const { return mComponent; }
    int32_t jumpTarget = -1;

    // What the last draw showed, with screen rectangles (min x, min y, max x, max y): "block" (its top y
    // twice), "name", "text", "option k" and "link k" (the target links).
    struct DrawnItem
    {
        std::string name;
        int32_t block = -1;
        float rect[4] = {0, 0, 0, 0};
    };
    std::vector<DrawnItem> drawnItems;

private:
    void NoteItem(const char* name, int32_t block);
    // The arrow and the target label as a link (noted as "<kind> <item>"); a click sets the jump target.
    bool DrawTargetLink(const char* target, const char* kind, int32_t item, int32_t block);
    Pane* mCreator = nullptr;
    uint64_t mObject = 0;
    int32_t mComponent = 0;
    std::string mTitle;
    bool mEditing = false;
};
