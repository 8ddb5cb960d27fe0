#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/StringObject.h"
#include "engine/data/ValueReference.h"
#include "engine/game/Platform.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class Archive;

// The project's achievements. Each one's progress is a project variable, so scripts raise it like any
// other variable and save games store it; the variable's identifier is the achievement's identifier.
// Progress counts as complete at 1.0 whatever the type. Main thread only.
class AchievementManager : public Object
{
public:
    // Stored and copied; the engine does not act on it.
    enum class AchievementType : uint32_t
    {
        AllOrNothing = 0,
        Percentage = 1,
        Incremental = 2,
    };

    struct AchievementRecord
    {
        // Linked to the progress variable in the project variables, without a scoping object.
        ValueReference progress;
        Handle<StringObject> name;
        uint32_t type = 0;
        // Set once the progress reached 1.0; an unlocked achievement is no longer reported.
        bool unlocked = false;
    };

    // Progress variable names are formatted into this many bytes, so longer names are cut.
    static constexpr int kVariableNameBufferSize = 256;

    void Init() override {}
    void Shutdown() override {}

    // Names compare ignoring case; 0 when none matches.
    uint64_t GetAchievementID(const char* name) const;
    // An existing achievement of that name is returned as it is.
    uint64_t CreateNewAchievement(const char* name, AchievementType type);
    void DeleteAchievement(uint64_t id);
    int32_t GetAchievementIndex(uint64_t id) const;
    // 0 for an index out of range.
    uint64_t GetAchievement(int index) const;
    int32_t GetAchievementCount() const { return static_cast<int32_t>(mAchievements.size()); }
    // Progress only rises: an equal or lower value is ignored.
    void SetAchievementValue(uint64_t id, float value);
    // A copy of the progress reference: evaluate it with Get. The literal 0 for an unknown identifier.
    ValueReference GetAchievementValue(uint64_t id) const;
    // Null for an unknown identifier.
    const char* GetAchievementName(uint64_t id) const;
    void SetAchievementName(uint64_t id, const char* name);
    AchievementType GetAchievementType(uint64_t id) const;
    void SetAchievementType(uint64_t id, AchievementType type);
    bool IsAchievementUnlocked(uint64_t id) const;

    // Reports every achievement not yet unlocked to the platform; one that reaches 1.0 is reported once
    // more with its final progress and then never again.
    void SyncAchievements();

    void Serialize(Handle<Archive> archive, int parent, bool forPlay);
    // Without an achievements entry under the parent the records stay as they are.
    void Deserialize(Handle<Archive> archive, int parent);
    // Raw access for undo records: the progress variables are not touched.
    const std::vector<AchievementRecord>& GetRecords() const { return mAchievements; }
    void SetRecords(const std::vector<AchievementRecord>& records) { mAchievements = records; }
    // Names are shared with the source, not copied.
    void Duplicate(Handle<AchievementManager> source);

    // Reports go to this platform in place of the instance's until an empty handle is set: the instance
    // creates only the plain platform, so tests hand in the store platform here.
    void SetPlatformForTesting(const Handle<Platform>& platform) { mPlatformForTesting = platform; }

private:
    AchievementRecord* FindRecord(uint64_t id);
    const AchievementRecord* FindRecord(uint64_t id) const;

    std::vector<AchievementRecord> mAchievements;
    Handle<Platform> mPlatformForTesting;
};
} // namespace Tvr
