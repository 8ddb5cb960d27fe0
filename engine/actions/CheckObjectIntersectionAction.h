#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class ActionSequence;

// Branches on whether an object's world bounds overlap those of a second object, of any object with a
// tag, or of one of a list of objects, and can hand the overlapping object to the running context or a
// colour channel. Waits until the branch it started has finished.
class CheckObjectIntersectionAction : public ActionKind<CheckObjectIntersectionAction, MakeTypeID("ATCO")>
{
public:
    enum CompareTo : int32_t
    {
        SpecificObject = 0,
        AnyObjectWithTag = 1,
        MultipleObjects = 2,
    };

    // One entry of the "Multiple Objects" list: its object and the sequence run when it overlaps.
    struct ObjectTest
    {
        Handle<ActionSequence> sequence;
        Handle<GameObjectReference> object;
    };

    static const SettingTable<CheckObjectIntersectionAction>& Settings();

    void Init() override;
    void Run() override;
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetHitSequence() const { return mHit; }
    const Handle<ActionSequence>& GetMissSequence() const { return mMiss; }
    const Handle<GameObjectReference>& GetFirstObject() const { return mFirst; }
    const Handle<GameObjectReference>& GetSecondObject() const { return mSecond; }
    // Sets the tag as typed and its comparable form.
    void SetTag(const char* tag);
    const Handle<StringObject>& GetTag() const { return mTag; }
    // A new test with an empty sequence and the reference value.
    ObjectTest& AddTest(uint64_t reference);
    const std::vector<ObjectTest>& GetTests() const { return mTests; }
    void SetChannel(int32_t channel) { mChannel = channel; }
    int32_t GetChannel() const { return mChannel; }
    void SetRespectLayerOrder(bool respect) { mRespectLayerOrder = respect ? 1 : 0; }
    bool GetRespectLayerOrder() const { return mRespectLayerOrder != 0; }
    void SetCompareTo(int32_t compareTo) { mCompareTo = compareTo; }
    int32_t GetCompareTo() const { return mCompareTo; }

private:
    // The test list as edited: the actions list gives its length and which sequence each test keeps, the
    // objects list their objects.
    void ApplyTests(const FieldInstance& objects, const FieldInstance& actions);

    Handle<ActionSequence> mHit;
    Handle<ActionSequence> mMiss;
    Handle<GameObjectReference> mFirst;
    Handle<GameObjectReference> mSecond;
    Handle<StringObject> mTag;
    Handle<StringObject> mComparableTag;
    std::vector<ObjectTest> mTests;
    int32_t mChannel = 0;
    uint8_t mRespectLayerOrder = 0;
    int32_t mCompareTo = SpecificObject;
    uint8_t mWait = 0;
};
} // namespace Tvr
