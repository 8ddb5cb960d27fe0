#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Branches on a tag: of the top-most tagged object that lies under an object (lower layer, overlapping),
// or of the object itself. Waits until the branch it started has finished.
class CheckTagUnderObjectAction : public ActionKind<CheckTagUnderObjectAction, MakeTypeID("ATCT")>
{
public:
    static const SettingTable<CheckTagUnderObjectAction>& Settings();

    enum Mode : int32_t
    {
        TagsUnderObject = 0,
        ObjectsOwnTag = 1,
    };

    void Init() override;
    void Run() override;
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetFoundSequence() const { return mFound; }
    const Handle<ActionSequence>& GetNotFoundSequence() const { return mNotFound; }
    const Handle<GameObjectReference>& GetObject() const { return mObject; }
    void SetTag(const char* tag);
    const Handle<StringObject>& GetTag() const { return mTag; }
    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetMode() const { return mMode; }
    void SetChannel(int32_t channel) { mChannel = channel; }
    int32_t GetChannel() const { return mChannel; }

private:
    Handle<ActionSequence> mFound;
    Handle<ActionSequence> mNotFound;
    Handle<GameObjectReference> mObject;
    Handle<StringObject> mTag;
    Handle<StringObject> mComparableTag;
    int32_t mMode = TagsUnderObject;
    int32_t mChannel = 0;
    uint8_t mWait = 0;
};
} // namespace Tvr
