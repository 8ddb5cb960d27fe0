#include "engine/actions/SetVariableAction.h"

#include "engine/actions/ActionKinds.h"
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

// Whether the record's own data holds the target: a record without it is not read at all.
bool HoldsTarget(const SettingIO& io)
{
    ValueReference::Info info;
    return io.archive->ReadValue(io.entry, info);
}
} // namespace

const SettingTable<SetVariableAction>& SetVariableAction::Settings()
{
    using Kind = SetVariableAction;
    using Row = SettingRow<Kind>;
    static const Row rows[] = {
        // The target is the entry's own data.
        ResultVariableSetting<&Kind::mTarget>(kSettingPayload)
            .ShownAs("SVTV", "Target Variable", FieldType::Float)
            .Flags(kSettingKeepWhenMissing),
        // The expression is written only when there is one; reading or editing it drops the compiled form.
        CustomSetting<Kind>("SVEI")
            .ShownAs("SVEP", "Expression", FieldType::String)
            .Resets([](Kind& kind, const Row&) { kind.mExpression->Set(""); })
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    const Handle<StringObject>& text = kind.mExpression;
                    return text->Length() > 0 ? io.archive->Add(tag, parent, text->CString(),
                                                                static_cast<size_t>(text->Length()) + 1, true)
                                              : -1;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (!HoldsTarget(io))
                    {
                        return;
                    }
                    if (index >= 0)
                    {
                        io.archive->ReadString(index, kind.mExpression);
                    }
                    kind.FreeCompiled();
                })
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.text = kind.mExpression->CString(); })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int)
                {
                    kind.mExpression->Set(field.value.text != nullptr ? field.value.text : "");
                    kind.PreParseExpression();
                }),
    };
    static const SettingTable<Kind> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
}

void SetVariableAction::Init()
{
    mExpression = StringObject::CreateFromCString("", GetPool());
    ActionKind::Init();
    mCompiled = nullptr;
    mBindings.clear();
    mCompiledClock = 0;
    mCompiledKey = CompileKey();
    mTargetCache = TargetCache();
    mInstance = nullptr;
    mInstanceTableVersion = 0;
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
