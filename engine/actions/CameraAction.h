#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// A retired kind kept so that older scenes still read: it stores nothing and does nothing; the camera
// component animates the camera instead.
class CameraAction : public ActionKind<CameraAction, MakeTypeID("ATCM")>
{
public:
    static const SettingTable<CameraAction>& Settings();

    bool Blocking() override { return false; }

    Handle<StringObject> GetSummary() override;
};
} // namespace Tvr
