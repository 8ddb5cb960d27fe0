#pragma once

#include "engine/core/Object.h"

namespace Tvr
{
// The services of the platform a player runs on. This base is the plain player's: every service does
// nothing. A store platform derives from it.
class Platform : public Object
{
public:
    void Init() override {}
    void Shutdown() override {}

    // Called after a player instance has loaded its project.
    virtual void Connect() {}
    // Called every frame.
    virtual void Update() {}
    virtual void SaveAchievement(const char* name, float progress) {}
    virtual void ShowInviteUI() {}
    // False: the base platform knows no achievements.
    virtual bool LoadAchievements() { return false; }
};
} // namespace Tvr
