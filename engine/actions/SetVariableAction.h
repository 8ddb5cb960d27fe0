#pragma once

#include "engine/app/AppFwd.h"
#include "engine/core/ExpressionUtils.h"
#include "engine/data/DataFwd.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Evaluates the author's math expression and stores the result in a variable. The compiled expression is
// kept between runs while nothing it was bound against can have changed.
class SetVariableAction : public ActionKind<SetVariableAction, MakeTypeID("ATSV")>
{
public:
    static const SettingTable<SetVariableAction>& Settings();

    void Init() override;
    void Shutdown() override;
    void Run() override;

    Handle<StringObject> GetSummary() override;

    // The expression's value now, compiling first when needed; 0 when it does not compile.
    double Evaluate();
    // Binds against what the running context sees and compiles the text.
    void PreParseExpression();

    ValueReference& GetTarget() { return mTarget; }
    void SetExpression(const char* text);
    const Handle<StringObject>& GetExpression() const { return mExpression; }
    bool IsCompiled() const { return mCompiled != nullptr; }

private:
    // What the bindings were built for; the compiled form is reused only while all of it holds.
    struct CompileKey
    {
        uint64_t clock = 0;
        uint64_t owner = 0;
        uint64_t scene = 0;
        uint64_t layout = 0;
        bool operator==(const CompileKey&) const = default;
    };
    // The database the target variable was found in. Only a target outside any object is kept: the
    // scopes it is searched in change only with the scene, the instance or the variable layout, while an
    // object's ancestry can change with none of them.
    struct TargetCache
    {
        CompileKey key;
        uint64_t identifier = 0;
        const AppRoot* root = nullptr;
        // Not counted: valid while the layout counter in the key holds, since a database that goes
        // moves the counter.
        VariableDatabase* database = nullptr;
    };

    CompileKey CurrentKey();
    // The instance of the action's pool, asked of the registry only when its table has changed.
    AppRoot* Instance();
    void FreeCompiled();
    void Compile(const CompileKey& key);
    void StoreResult(double value, const CompileKey& key);

    ValueReference mTarget;
    Handle<StringObject> mExpression;
    te_expr* mCompiled = nullptr;
    ExpressionMap mBindings;
    uint64_t mCompiledClock = 0;
    CompileKey mCompiledKey;
    TargetCache mTargetCache;
    AppRoot* mInstance = nullptr;
    uint64_t mInstanceTableVersion = 0;
};
} // namespace Tvr
