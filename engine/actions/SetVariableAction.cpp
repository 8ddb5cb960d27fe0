#include "engine/actions/SetVariableAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/ExpressionMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionValues.h"

#include <cstdio>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATSV");
constexpr int32_t kSVTV = MakeTypeID("SVTV");
constexpr int32_t kSVEP = MakeTypeID("SVEP");
constexpr int32_t kSVEI = MakeTypeID("SVEI");

const FieldInfo kFields[] = {
    {kSVTV, "Target Variable", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kSVEP, "Expression", FieldType::String, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {kType, "Set Variable Action",
                                        "Evaluates a mathematical expression and stores the result in a variable.", 2,
                                        kFields};
const ActionDescription sInfo = {1, &sDescription, 7};
} // namespace

void SetVariableAction::Init()
{
    mTarget = ValueReference(0.0);
    mExpression = StringObject::CreateFromCString("", GetPool());
    mCompiled = nullptr;
    mBindings.clear();
    mCompiledClock = 0;
    mCompiledKey = CompileKey();
    mTargetCache = TargetCache();
    mInstance = nullptr;
    mInstanceTableVersion = 0;
    MakeFields(sDescription);
}

void SetVariableAction::Shutdown()
{
    FreeCompiled();
    Action::Shutdown();
}

void SetVariableAction::FreeCompiled()
{
    te_free(mCompiled);
    mCompiled = nullptr;
}

void SetVariableAction::SetExpression(const char* text)
{
    mExpression->Set(text != nullptr ? text : "");
    FreeCompiled();
}

AppRoot* SetVariableAction::Instance()
{
    // Read first: a table changed while the instance is looked up leaves the memo one version behind, so
    // the next call asks again.
    const uint64_t version = AppRoot::GetInstanceTableVersion();
    if (version != mInstanceTableVersion)
    {
        mInstance = AppRoot::FindInstance(GetPool());
        mInstanceTableVersion = version;
    }
    return mInstance;
}

SetVariableAction::CompileKey SetVariableAction::CurrentKey()
{
    CompileKey key;
    const AppRoot* root = Instance();
    if (root != nullptr)
    {
        const Handle<ActionMonitor> monitor = root->GetActionMonitor();
        const ActionMonitor::ActionContext* context = monitor.Valid() ? monitor->GetRunningContext() : nullptr;
        if (context != nullptr)
        {
            key.clock = context->clock;
            key.owner = context->ownerObject;
        }
        const Handle<SceneManager> scenes = root->GetSceneManager();
        const Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
        key.scene = scene.Valid() ? scene->GetUniqueID() : 0;
    }
    key.layout = VariableDatabase::GetLayoutCounter();
    return key;
}

void SetVariableAction::PreParseExpression()
{
    Compile(CurrentKey());
}

void SetVariableAction::Compile(const CompileKey& current)
{
    CompileKey key = current;
    mCompiledClock = key.clock;
    const Handle<GameObject> owner = FindSceneObject(GetPool(), key.owner);
    char label[256];
    std::snprintf(label, sizeof(label), "the Set Variable action on object '%s'",
                  owner.Valid() && owner->GetName().Valid() ? owner->GetName()->CString() : "(none)");
    SetupExpressionMap(mBindings, owner, GetPool());
    // A compile error is reported to the current instance: make that this action's, not whichever host
    // call happens to be on top.
    PushCurrentPool(GetPool());
    ExpressionUtils::PreParseExpression(mExpression, &mCompiled, mBindings, label);
    PopCurrentPool();
    // Filling the map may build variables a database had only noted; the key is what the bindings now see.
    key.layout = VariableDatabase::GetLayoutCounter();
    mCompiledKey = key;
}

double SetVariableAction::Evaluate()
{
    // The bindings point at variable storage: a different owner, clock or scene, or any database made,
    // destroyed or restructured since, may have left them pointing at storage that is gone.
    const CompileKey key = CurrentKey();
    if (mCompiled == nullptr || !(key == mCompiledKey))
    {
        Compile(key);
    }
    return mCompiled != nullptr ? te_eval(mCompiled) : 0.0;
}

void SetVariableAction::StoreResult(double value, const CompileKey& key)
{
    if (mTarget.IsLiteral())
    {
        mTarget.Set(value, GetPool());
        return;
    }
    // A target inside an object is found again on every write (see TargetCache), as is any target while
    // the layout differs from the one the key was taken at: evaluating may have run getters.
    if (mTarget.GetObjectReference().Valid() || key.layout != VariableDatabase::GetLayoutCounter())
    {
        mTarget.Set(value, GetPool());
        return;
    }
    const uint64_t identifier = mTarget.GetVariableIdentifier();
    if (mTargetCache.database == nullptr || !(mTargetCache.key == key) || mTargetCache.identifier != identifier ||
        mTargetCache.root != mInstance)
    {
        const Handle<VariableDatabase> database = mTarget.FindVariableDatabase(GetPool());
        mTargetCache.key = key;
        mTargetCache.identifier = identifier;
        mTargetCache.root = mInstance;
        mTargetCache.database = database.Valid() ? database.Get() : nullptr;
        if (mTargetCache.database == nullptr)
        {
            return;
        }
    }
    mTargetCache.database->UpdateValue(identifier, value);
}

void SetVariableAction::Run()
{
    const CompileKey key = CurrentKey();
    if (mCompiled == nullptr || !(key == mCompiledKey))
    {
        Compile(key);
    }
    // A text that does not compile has no value: the target keeps its own rather than a made-up 0.
    if (mCompiled != nullptr)
    {
        StoreResult(te_eval(mCompiled), mCompiledKey);
    }
}

FieldInstance* SetVariableAction::GetInfo(bool duplicate)
{
    // The action's own array is filled and a copy handed out after, so that a copy owns its texts.
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FieldInstance* target = FindField(fields, sDescription, kSVTV);
    mTarget.InitFieldInstance(target, &kFields[0]);
    target->valueMode = 2;
    FindField(fields, sDescription, kSVEP)->value.text = mExpression->CString();
    return FieldsForInfo(duplicate);
}

void SetVariableAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mTarget.UpdateByFieldInstance(FindField(fields, sDescription, kSVTV), &kFields[0], GetPool());
    const char* text = FindField(fields, sDescription, kSVEP)->value.text;
    mExpression->Set(text != nullptr ? text : "");
    PreParseExpression();
}

uint32_t SetVariableAction::GetTypeIdentifier() const
{
    return static_cast<uint32_t>(kType);
}

const ActionDescription* SetVariableAction::Describe()
{
    return &sInfo;
}

void SetVariableAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    if (!archive.Valid())
    {
        return;
    }
    const int entry = archive->AddValue(kType, parent, mTarget.SerializeToInfo());
    if (entry >= 0 && mExpression->Length() > 0)
    {
        archive->Add(kSVEI, entry, mExpression->CString(), static_cast<size_t>(mExpression->Length()) + 1, true);
    }
}

void SetVariableAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    ValueReference::Info info;
    if (!archive.Valid() || entry < 0 || !archive->ReadValue(entry, info))
    {
        return;
    }
    mTarget.DeserializeFromInfo(info, GetPool());
    const int text = archive->FindChildIDByType(kSVEI, entry);
    if (text >= 0)
    {
        archive->ReadString(text, mExpression);
    }
    FreeCompiled();
}

Handle<StringObject> SetVariableAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* name = mTarget.GetName(GetPool());
    if (name == nullptr)
    {
        summary->Set("Attempt to set empty or invalid variable!");
        return summary;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetMode() == AppRoot::Mode::Player)
    {
        const std::string copy = name;
        const double value = Evaluate();
        summary->Format("'%s' = %s (%g)", copy.c_str(), mExpression->CString(), value);
    }
    else
    {
        summary->Format("'%s' = %s", name, mExpression->CString());
    }
    return summary;
}
} // namespace Tvr
