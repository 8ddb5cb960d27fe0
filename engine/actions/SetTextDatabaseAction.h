#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <string>

namespace Tvr
{
// Switches the current text database (for example to another language): replaces the current one, or
// pushes the named database on top of it.
class SetTextDatabaseAction : public ActionKind<SetTextDatabaseAction, MakeTypeID("ATDB")>
{
public:
    enum SetType : int32_t
    {
        SetDatabase = 0,
        PushDatabase = 1,
    };

    static const SettingTable<SetTextDatabaseAction>& Settings();

    void Run() override;
    bool Blocking() override { return true; }

    const ActionDescription* Describe() override;
    Handle<StringObject> GetSummary() override;

    const std::string& GetDatabaseName() const { return mName; }
    void SetDatabaseName(const std::string& name) { mName = name; }
    int32_t GetSetType() const { return mSetType; }
    void SetSetType(int32_t type) { mSetType = type; }

private:
    std::string mName = "Default";
    int32_t mSetType = SetDatabase;
};
} // namespace Tvr
