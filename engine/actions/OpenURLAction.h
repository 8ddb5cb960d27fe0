#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Hands a web address to the host's browser through the device, which lets only http and https through.
class OpenURLAction : public Action
{
public:
    OpenURLAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<OpenURLAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return false; }
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    // "" when none is set.
    const char* GetURL() const;
    void SetURL(const char* url);

private:
    Handle<StringObject>& URL();

    Handle<StringObject> mURL;
};
} // namespace Tvr
