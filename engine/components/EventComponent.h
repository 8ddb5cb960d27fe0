#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"
#include "engine/scene/ComponentInterfaces.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// One action sequence run when a chosen event happens to the object. The event processor keeps its memory
// in the three flags, which start false and are never stored.
class EventComponent : public ComponentKind<EventComponent, MakeTypeID("EVNT")>, public EventReceiverScript
{
public:
    static constexpr uint32_t kTypeIdentifier = EventReceiverScript::kTypeIdentifier;
    enum class EventType : uint32_t
    {
        Start = 0,
        Idle = 1,
        Trigger = 2,
        Enabled = 3,
        Disabled = 4,
        NetworkSessionStarted = 5,
        NetworkSessionEnded = 6,
        NetworkPlayerJoined = 7,
        NetworkPlayerLeft = 8,
        NetworkInviteReceived = 9,
    };

    // The entry's 4-byte payload is the event type, the sequence's tree its child; without an 'ATSQ' child
    // the sequence is left empty. The sequence is edited in place through its identifier.
    static const SettingTable<EventComponent>& Settings();
    void Init() override;

    const Handle<ActionSequence>& GetActions() const override { return mActions; }
    uint32_t GetEventType() const override { return mEventType; }
    void SetEventType(uint32_t type) { mEventType = type; }
    bool GetStartDone() const { return mStartDone; }
    void SetStartDone(bool done) { mStartDone = done; }
    bool GetTriggerPending() const { return mTriggerPending; }
    void SetTriggerPending(bool pending) { mTriggerPending = pending; }
    bool GetEnabledLastSeen() const { return mEnabledLastSeen; }
    void SetEnabledLastSeen(bool enabled) override { mEnabledLastSeen = enabled; }

private:
    Handle<ActionSequence> mActions;
    uint32_t mEventType = 0;
    bool mStartDone = false;
    bool mTriggerPending = false;
    bool mEnabledLastSeen = false;
};
} // namespace Tvr
