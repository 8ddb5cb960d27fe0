#include "engine/actions/CreateNavigationPathAction.h"

#include "engine/app/AppRoot.h"
#include "engine/components/NavigationComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("NAVA");
constexpr int32_t kNAAG = MakeTypeID("NAAG");
constexpr int32_t kNASP = MakeTypeID("NASP");
constexpr int32_t kNAPT = MakeTypeID("NAPT");
constexpr int32_t kNATX = MakeTypeID("NATX");
constexpr int32_t kNATY = MakeTypeID("NATY");
constexpr int32_t kNARD = MakeTypeID("NARD");
constexpr int32_t kNAWB = MakeTypeID("NAWB");

const FieldInfo kFields[] = {
    MakeField(kNAAG, "Character", FieldType::ObjectReference),
    MakeField(kNASP, "Navigation Space", FieldType::ObjectReference),
    MakeField(kNAPT, "Path", FieldType::ObjectReference),
    MakeField(kNATX, "Target X", FieldType::Float),
    MakeField(kNATY, "Target Y", FieldType::Float),
    MakeField(kNARD, "Character Radius", FieldType::Float),
    MakeField(kNAWB, "Stay Away From Walls", FieldType::Boolean),
};
const StructDescription sDescription = {
    kType, "Create Navigation Path",
    "Calculates the fastest path to a target within a Navigation Space and creates a Path to it.", 7, kFields};
const ActionDescription sInfo = {1, &sDescription, 1};
} // namespace

CreateNavigationPathAction::CreateNavigationPathAction() : Action(kType, sInfo) {}

void CreateNavigationPathAction::Init()
{
    const int pool = GetPool();
    mCharacter = GameObjectReference::CreateMonitoredReference(0, pool);
    mSpace = GameObjectReference::CreateMonitoredReference(0, pool);
    mPath = GameObjectReference::CreateMonitoredReference(0, pool);
    mTargetX = ValueReference(0.0);
    mTargetY = ValueReference(0.0);
    mRadius = ValueReference(0.0);
    mStayAwayFromWalls = 0;
    MakeFields(sDescription);
}

void CreateNavigationPathAction::Run()
{
    const int pool = GetPool();
    Handle<GameObject> character = ResolveGameObjectReference(mCharacter);
    Handle<GameObject> space = ResolveGameObjectReference(mSpace);
    Handle<GameObject> path = ResolveGameObjectReference(mPath);
    if (!character.Valid() || !space.Valid() || !space->GetComponent<NavigationSpaceComponent>().Valid() ||
        !path.Valid() || !path->GetComponent<PathComponent>().Valid())
    {
        Handle<AppRoot> root = AppRoot::GetInstance(pool);
        Handle<DebugManager> debug = root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();
        if (debug.Valid())
        {
            debug->LogEvent("** Create Navigation Path needs a character, an object with a Navigation Space "
                            "component, and an object with a Path component.",
                            DebugTag::Error);
        }
        return;
    }
    Handle<NavigationComponent> navigation = character->GetComponent<NavigationComponent>();
    if (!navigation.Valid())
    {
        navigation = character->AddComponent<NavigationComponent>();
    }
    const Vector2 target(static_cast<float>(mTargetX.Get(pool)), static_cast<float>(mTargetY.Get(pool)));
    navigation->SetRequest(space, path, target, static_cast<float>(mRadius.Get(pool)), mStayAwayFromWalls != 0);
    navigation->CreatePath(character);
}

FieldInstance* CreateNavigationPathAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const int pool = GetPool();
    FindField(fields, sDescription, kNAAG)->value.objectID = GetObjectIDFromReference(mCharacter, pool);
    FindField(fields, sDescription, kNASP)->value.objectID = GetObjectIDFromReference(mSpace, pool);
    FindField(fields, sDescription, kNAPT)->value.objectID = GetObjectIDFromReference(mPath, pool);
    mTargetX.InitFieldInstance(FindField(fields, sDescription, kNATX), &kFields[3]);
    mTargetY.InitFieldInstance(FindField(fields, sDescription, kNATY), &kFields[4]);
    mRadius.InitFieldInstance(FindField(fields, sDescription, kNARD), &kFields[5]);
    FindField(fields, sDescription, kNAWB)->value.boolean = mStayAwayFromWalls != 0;
    return FieldsForInfo(duplicate);
}

void CreateNavigationPathAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    SetGameObjectReferenceFromObjectID(mCharacter, FindField(fields, sDescription, kNAAG)->value.objectID);
    SetGameObjectReferenceFromObjectID(mSpace, FindField(fields, sDescription, kNASP)->value.objectID);
    SetGameObjectReferenceFromObjectID(mPath, FindField(fields, sDescription, kNAPT)->value.objectID);
    mTargetX.UpdateByFieldInstance(FindField(fields, sDescription, kNATX), &kFields[3], pool);
    mTargetY.UpdateByFieldInstance(FindField(fields, sDescription, kNATY), &kFields[4], pool);
    mRadius.UpdateByFieldInstance(FindField(fields, sDescription, kNARD), &kFields[5], pool);
    mStayAwayFromWalls = FindField(fields, sDescription, kNAWB)->value.boolean ? 1 : 0;
}

void CreateNavigationPathAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    Archive& a = *archive.Get();
    AddChildObjectReference(a, entry, kNAAG, mCharacter);
    AddChildObjectReference(a, entry, kNASP, mSpace);
    AddChildObjectReference(a, entry, kNAPT, mPath);
    AddChildValueReference(a, entry, kNATX, mTargetX);
    AddChildValueReference(a, entry, kNATY, mTargetY);
    AddChildValueReference(a, entry, kNARD, mRadius);
    a.AddValue(kNAWB, entry, mStayAwayFromWalls);
}

void CreateNavigationPathAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    ReadChildObjectReference(a, entry, kNAAG, mCharacter);
    ReadChildObjectReference(a, entry, kNASP, mSpace);
    ReadChildObjectReference(a, entry, kNAPT, mPath);
    ReadChildValueReference(a, entry, kNATX, mTargetX, pool);
    ReadChildValueReference(a, entry, kNATY, mTargetY, pool);
    ReadChildValueReference(a, entry, kNARD, mRadius, pool);
    mStayAwayFromWalls = ReadChildBit(a, entry, kNAWB, 0);
}

Handle<StringObject> CreateNavigationPathAction::GetSummary()
{
    const int pool = GetPool();
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Create a navigation path for %s to (%g, %g) in %s", GetGameObjectReferenceName(mCharacter),
                    mTargetX.Get(pool), mTargetY.Get(pool), GetGameObjectReferenceName(mPath));
    return summary;
}
} // namespace Tvr
