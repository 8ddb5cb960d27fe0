#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>
#include <string>

namespace Tvr
{
// Switches the current text database (for example to another language): replaces the current one, or
// pushes the named database on top of it.
class SetTextDatabaseAction : public Action
{
public:
    SetTextDatabaseAction();

    enum SetType : int32_t
    {
        SetDatabase = 0,
        PushDatabase = 1,
    };

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<SetTextDatabaseAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return true; }
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    const ActionDescription* Describe() override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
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
