#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Hands a web address to the host's browser through the device, which lets only http and https through.
class OpenURLAction : public ActionKind<OpenURLAction, MakeTypeID("ATOU")>
{
public:
    static const SettingTable<OpenURLAction>& Settings();

    void Init() override;
    void Run() override;

    Handle<StringObject> GetSummary() override;

    // "" when none is set.
    const char* GetURL() const;
    void SetURL(const char* url);

private:
    Handle<StringObject> mURL;
};
} // namespace Tvr
