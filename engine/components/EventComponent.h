#pragma once

#include "engine/components/ComponentFields.h"
#include "engine/components/GameComponentKind.h"
#include "engine/core/Handle.h"
#include "engine/scene/ComponentInterfaces.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// One action sequence run when a chosen event happens to the object. The event processor keeps its memory
// in the three flags, which start false and are never stored.
class EventComponent : public GameComponentKind<EventComponent, MakeTypeID("EVNT")>, public EventReceiverScript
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

    EventComponent();
    ~EventComponent() override;
    void Init() override;
    void Shutdown() override;

    FieldInstance* GetInfo(bool duplicate) override;
    // The sequence is edited in place through its identifier; only the event type is read back.
    void UpdateInfo(const FieldInstance* fields) override;
    const StructDescription* Describe() override;

    // The entry's 4-byte payload is the event type, the sequence's tree its child.
    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    // Without an 'ATSQ' child the sequence is left empty.
    void Deserialize(Handle<Archive> archive, int entry) override;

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
    ComponentFields mFields;
};
} // namespace Tvr
