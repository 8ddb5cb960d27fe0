#pragma once
// A window that shows one action sequence as a list of action rows: actions are reordered by dragging,
// dropped in from the palette or from other sequences, copied, pasted, duplicated, enabled, disabled and
// deleted, the sequences nested in an action's fields open in place, and "Add Action" appends one of the
// chosen kind. One window per sequence: a second request focuses the open one. The shell owns the window
// once it is registered. Every change goes through the editor interface. Main thread only.

#include "editor/panes/ActionPaneBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ActionEditorPane : public ActionPaneBase
{
public:
    // The subtitle (may be null or empty) follows the owner's name in the title.
    ActionEditorPane(uint64_t sequence, uint64_t owner, const char* subtitle);
    void RequestRefresh() override;
    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;
    // 1 when the list changed this frame (a drop, paste, duplicate or delete): the enclosing levels stop.
    int32_t DrawActionList(uint64_t sequence, int32_t depth);

    // The registered window that shows the sequence (the last one when several do), or null.
    static ActionEditorPane* FindActionEditorWindow(uint64_t sequence);
    // Hands the field table the find and open calls of its "Edit..." buttons.
    static void InstallFieldTableHooks();

    uint64_t GetSequence() const { return mSequence; }
    uint64_t GetOwner() const { return mOwner; }
    float FirstPlacementX() const { return mFirstPlacement[0]; }
    float FirstPlacementY() const { return mFirstPlacement[1]; }

    // Shared by every action editor window, not saved.
    static bool sShowSubActions;

private:
    // The row's measured height and label width, by sequence and index.
    struct RowSize
    {
        float height = 0.0f;
        float labelWidth = 0.0f;
    };

    std::string mTitle;
    uint64_t mSequence = 0;
    uint64_t mOwner = 0;
    int32_t mSelectedTypeIndex = 0;
    int32_t mSelectedTypeId = -1;
    float mFirstPlacement[2] = {0.0f, 0.0f};
    std::vector<std::pair<uint64_t, int32_t>> mAncestry;
    std::map<std::pair<uint64_t, int32_t>, RowSize> mRowCache;
};
