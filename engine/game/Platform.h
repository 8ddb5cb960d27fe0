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
    // Reports the outcome of an ad request: rewarded when the ad was watched to the end.
    using AdCallback = void (*)(bool rewarded, void* userData);
    // Shows a video ad and calls back exactly once, now or later, on the main thread. The base platform
    // shows none and answers at once that nothing was rewarded.
    virtual void ShowAd(const char* placement, void* userData, AdCallback callback)
    {
        if (callback != nullptr)
        {
            callback(false, userData);
        }
    }
    // False: the base platform knows no achievements.
    virtual bool LoadAchievements() { return false; }
};
} // namespace Tvr
