#pragma once

#include "engine/core/DescribableObject.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class Archive;
class GameObject;
class GameObjectReference;
class StringObject;

// What the editor and the debug log know of an action kind: its field table and palette place.
struct ActionDescription
{
    // 0: the sequence always waits for the action, 1: never, 2: as its 'WAIT' field says.
    int32_t blockingMode = 1;
    const StructDescription* description = nullptr;
    // 0 "NONE" to 8 "PLATFORM": the palette group.
    int32_t category = 0;
};

// One step of an action sequence. Lives in the pool of its sequence and never holds a pointer to its
// engine instance: it reaches the managers through AppRoot::GetInstance(its pool). Whose behalf it runs
// on is the action monitor's running context, readable only while the sequence is run or updated.
class Action : public DescribableObject
{
public:
    /* Behaviour, driven by the sequence */
    virtual void Run() = 0;
    virtual void Update() = 0;
    virtual bool Blocking() = 0;
    virtual bool Complete() = 0;

    /* Archive form: exactly one entry typed by GetTypeIdentifier under the parent */
    virtual void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const;
    virtual void Deserialize(const Handle<Archive>& archive, int entry);

    // The type given to the constructor.
    uint32_t GetTypeIdentifier() const override;

    /* Editor and debug log */
    // The record given to the constructor; kinds whose field choices come from the project fill them in
    // before handing it out.
    virtual const ActionDescription* Describe();
    // The one-line text of the action list and the debug log; an empty handle when the kind has none.
    virtual Handle<StringObject> GetSummary();
    // The UI name of the kind's description record; "" when it has none.
    const char* GetDisplayName();

    /* The running context; 0 outside a run or update */
    uint64_t GetOwnerObjectID() const;
    uint64_t GetCurrentObjectID() const;
    uint64_t GetClockID() const;

    /* Object references */
    Handle<GameObject> ResolveGameObjectReference(const Handle<GameObjectReference>& reference);
    // The owner's layer-folder path for "(this layer folder)"; null otherwise or without owner. Owned by
    // the owner object.
    const char* ResolveIndirectFolderPath(const Handle<GameObjectReference>& reference) const;
    static const char* GetGameObjectReferenceName(const Handle<GameObjectReference>& reference);

    // Frees the field array.
    void Shutdown() override;

protected:
    // Every kind passes its archive type and its static record. Without them (the kinds whose type is
    // only known when made) the kind answers GetTypeIdentifier and Describe itself.
    Action(int32_t type, const ActionDescription& info) : mType(static_cast<uint32_t>(type)), mInfo(&info) {}
    Action() = default;

    // A summary string object in the action's pool, made on the first call and reused after.
    Handle<StringObject>& SummaryText();

    /* The kind's field array, made once by Init; the players make none */
    void MakeFields(const StructDescription& description);
    // The kind's own array, or with duplicate a copy the caller owns; null in the players. GetInfo fills
    // FieldsForInfo(false) and hands out FieldsForInfo(duplicate) last: a copy owns and frees its texts,
    // so one made before the filling would hold the kind's own strings.
    FieldInstance* FieldsForInfo(bool duplicate) const;
    // Null when the array is null or lacks the field.
    static FieldInstance* FindField(FieldInstance* fields, const StructDescription& description, int32_t id);
    static const FieldInstance* FindField(const FieldInstance* fields, const StructDescription& description,
                                          int32_t id);

private:
    uint32_t mType = 0;
    const ActionDescription* mInfo = nullptr;
    Handle<StringObject> mSummary;
    FieldInstance* mFields = nullptr;
    const StructDescription* mFieldDescription = nullptr;
};

// The time manager's frame number of the instance owning the pool; 0 without one.
uint32_t GetCurrentFrameNumber(int pool);

// The getter and setter behind the action monitor's proxy variables ("Parameters/Parameter 1" ...
// "Return Value"): they read and write the running context. The reference argument is unused.
double GetActionProxyVariable(uint64_t identifier, Handle<GameObjectReference> reference, int pool);
void SetActionProxyVariable(double value, uint64_t identifier, Handle<GameObjectReference> reference, int pool);
} // namespace Tvr
