#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// The sequence the click processor runs when a pointer event of the chosen type reaches the object. For
// the type Drag the main sequence runs while the drag goes on, and two more run when it starts and ends.
class ClickableComponent : public ComponentKind<ClickableComponent, MakeTypeID("CLIK")>
{
public:
    enum class ClickType : uint32_t
    {
        Click = 0,
        DoubleClick = 1,
        ButtonDown = 2,
        ButtonUp = 3,
        HoverOn = 4,
        HoverOff = 5,
        Drag = 6,
    };
    static constexpr int kTagDragStart = MakeTypeID("DRGS");
    static constexpr int kTagDragEnd = MakeTypeID("DRGE");

    // The entry's 4-byte payload is the click type; the main sequence is its child, the drag start and end
    // sequences sit under 'DRGS' and 'DRGE'. Only the type is read back from the fields: the sequences are
    // edited in place through their identifiers.
    static const SettingTable<ClickableComponent>& Settings();
    void Init() override;

    const Handle<ActionSequence>& GetActions() const { return mActions; }
    const Handle<ActionSequence>& GetDragStartActions() const { return mDragStartActions; }
    const Handle<ActionSequence>& GetDragEndActions() const { return mDragEndActions; }
    uint32_t GetClickType() const { return mClickType; }
    void SetClickType(uint32_t type) { mClickType = type; }

private:
    Handle<ActionSequence> mActions;
    Handle<ActionSequence> mDragStartActions;
    Handle<ActionSequence> mDragEndActions;
    uint32_t mClickType = 0;
};
} // namespace Tvr
