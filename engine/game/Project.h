#pragma once

#include "engine/app/AppFwd.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/StringObject.h"
#include "engine/core/Vector2.h"
#include "engine/game/GameFwd.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// How an export reduces images: a plain record shared with the export tools.
namespace Tvr
{
class Archive;
class AssetImportSettings;
class ListDatabase;
class StorageInterface;
class VariableDatabase;

inline constexpr char PROJ_TIME_VAR_NAME[] = "time";
inline constexpr char PROJ_DELTA_TIME_VAR_NAME[] = "deltaTime";
inline constexpr char PROJ_REAL_TIME_VAR_NAME[] = "realTime";
inline constexpr char PROJ_MOUSE_X_VAR_NAME[] = "mouseX";
inline constexpr char PROJ_MOUSE_Y_VAR_NAME[] = "mouseY";
inline constexpr char PROJ_NETWORK_PLAYER_SLOT_VAR_NAME[] = "networkPlayerSlot";

// The export type numbering of older project files (their TYPE entry).
constexpr uint32_t LEGACY_EXPORT_TYPE_COMPUTER = 0;
constexpr uint32_t LEGACY_EXPORT_TYPE_WEB = 1;
constexpr uint32_t LEGACY_EXPORT_TYPE_CONSOLE = 2;
constexpr uint32_t LEGACY_EXPORT_TYPE_WEB_SERVICE = 3;

// The settings that hold for the whole game, its project-wide variables, lists, clocks, custom colour
// channels, export packages and per-file import settings. One per engine instance; main thread only.
class Project : public Object
{
public:
    using OriginLocation = Tvr::OriginLocation;

    enum class ExportPackageType : uint32_t
    {
        MacOS = 0,
        Windows = 1,
        Web = 2,
        Console = 3,
        WebService = 4,
        // A standalone game for Linux, built from the player beside the editor.
        Linux = 5,
    };

    struct ClockRecord
    {
        Handle<StringObject> name;
        // The clock's key in the time manager; 0 only for the default clock.
        uint64_t identifier = 0;
        float timeScale = 1.0f;
    };

    struct ChannelDefinition
    {
        bool active = false;
        Handle<StringObject> name;
        Color color = Color::WHITE;
    };

    // An empty text handle means that no string object exists yet; the setters create one.
    struct ExportPackage
    {
        uint32_t type = static_cast<uint32_t>(ExportPackageType::Windows);
        uint32_t steamAppID = 0;
        bool signEnabled = false;
        bool notarizeEnabled = false;
        Handle<StringObject> signingIdentity;
        Handle<StringObject> notarizationProfile;
        ExportQualitySettings qualitySettings;
        Handle<StringObject> name;
        uint64_t identifier = 0;
        // The target's own first scene (the project's when unset); the project file keeps it, and the file
        // exported for the target names it as the game's first scene.
        Handle<StringObject> startScenePath;
        // The project name under which the package is published on the web service.
        Handle<StringObject> externalDeploymentAddress;
    };

    static constexpr int kChannelCount = 128;
    static constexpr int kDefaultStageWidth = 1024;
    static constexpr int kDefaultStageHeight = 768;
    static constexpr uint32_t kDefaultResizeBehavior = 3;
    static constexpr int kDefaultGridUnits = 50;
    static constexpr int kDefaultRulerUnits = 100;
    static constexpr uint32_t kDefaultMCPServerPort = 8080;

    Project();
    ~Project() override;

    void Init() override;
    void Shutdown() override {}

    // Back to a new project's settings. The global variables and the export packages stay.
    void Reset();

    // With a package identifier of 0 the whole project is written; with a package's identifier the file
    // an export of that target ships: that package only, without the entries only the editor needs. A file
    // that loaded damaged is written over only once the host agreed (MayWriteOverDamagedFile): false otherwise.
    bool Save(const char* path, Handle<StorageInterface> storage, uint64_t packageIdentifier);
    // Meant for a freshly initialised project: settings the file does not hold keep their values. False,
    // with nothing changed, when the storage cannot deliver the file.
    bool Load(const char* path, Handle<StorageInterface> storage);
    // After a Load of a damaged file (noted with NoteDamagedFile): how many of its entries were read (the rest
    // were lost); -1 after a whole file.
    int32_t GetDamagedFileEntryCount() const { return mDamagedFileEntries; }
    // A copy in another pool for a play-in-editor player; texts, names and settings objects are shared.
    Handle<Project> Duplicate(int pool) const;

    /* Databases */
    Handle<VariableDatabase> GetProjectVariables() const { return mProjectVariables; }
    Handle<VariableDatabase> GetGlobalVariables() const { return mGlobalVariables; }
    Handle<ListDatabase> GetProjectLists() const { return mProjectLists; }

    /* Settings */
    int32_t GetStageWidth() const { return mStageWidth; }
    int32_t GetStageHeight() const { return mStageHeight; }
    Vector2 GetViewportSize() const { return {static_cast<float>(mStageWidth), static_cast<float>(mStageHeight)}; }
    // Truncates toward zero; the sign is not checked.
    void SetViewportSize(Vector2 size);
    OriginLocation GetOriginLocation() const { return static_cast<OriginLocation>(mOriginLocation); }
    // Tells the handler, so that the pool's open scene moves its content with the origin.
    void SetOriginLocation(OriginLocation location);
    // The scene model lives above the project: the top-level set-up installs the handler.
    using OriginChangedHandler = void (*)(int pool, OriginLocation location);
    static void SetOriginChangedHandler(OriginChangedHandler handler);
    uint32_t GetResizeBehavior() const { return mResizeBehavior; }
    void SetResizeBehavior(uint32_t behavior) { mResizeBehavior = behavior; }

    const char* GetTitle() const { return TextOf(mTitle); }
    void SetTitle(const char* text) { SetText(mTitle, text); }
    const char* GetCompany() const { return TextOf(mCompany); }
    void SetCompany(const char* text) { SetText(mCompany, text); }
    const char* GetCopyright() const { return TextOf(mCopyright); }
    void SetCopyright(const char* text) { SetText(mCopyright, text); }
    // In a player, the first export package's start scene wins when it has one.
    const char* GetStartScenePath() const;
    void SetStartScenePath(const char* text) { SetText(mStartScenePath, text); }
    const char* GetEditorPlaytestPeerEndpoint() const { return TextOf(mEditorPlaytestPeerEndpoint); }
    void SetEditorPlaytestPeerEndpoint(const char* text) { SetText(mEditorPlaytestPeerEndpoint, text); }
    // The endpoint a networked game joins: always empty in a player.
    const char* GetActiveJoinEndpoint() const;

    int32_t GetGridUnits() const { return mGridUnits; }
    void SetGridUnits(int32_t units) { mGridUnits = units; }
    int32_t GetRulerUnits() const { return mRulerUnits; }
    void SetRulerUnits(int32_t units) { mRulerUnits = units; }
    // Editor display switches: neither stored, reset nor duplicated.
    bool GetGridVisible() const { return mGridVisible; }
    void SetGridVisible(bool visible) { mGridVisible = visible; }
    bool GetRulersVisible() const { return mRulersVisible; }
    void SetRulersVisible(bool visible) { mRulersVisible = visible; }
    bool GetAntiAliasing() const { return mAntiAliasing; }
    void SetAntiAliasing(bool enabled) { mAntiAliasing = enabled; }
    bool GetUsageStatisticsEnabled() const { return mUsageStatisticsEnabled; }
    void SetUsageStatisticsEnabled(bool enabled) { mUsageStatisticsEnabled = enabled; }
    bool GetMCPServerEnabled() const { return mMCPServerEnabled; }
    void SetMCPServerEnabled(bool enabled) { mMCPServerEnabled = enabled; }
    uint32_t GetMCPServerPort() const { return mMCPServerPort; }
    void SetMCPServerPort(uint32_t port) { mMCPServerPort = port; }

    /* Identifiers of the built-in variables in the global variables */
    uint64_t GetTimeVariableID() const { return mTimeVariableID; }
    uint64_t GetDeltaTimeVariableID() const { return mDeltaTimeVariableID; }
    uint64_t GetRealTimeVariableID() const { return mRealTimeVariableID; }
    uint64_t GetMouseXVariableID() const { return mMouseXVariableID; }
    uint64_t GetMouseYVariableID() const { return mMouseYVariableID; }
    uint64_t GetNetworkPlayerSlotVariableID() const { return mNetworkPlayerSlotVariableID; }

    /* Import settings, keyed by project file path, matched exactly */
    Handle<AssetImportSettings> GetImportSettingsForFile(const char* path) const;
    void SetImportSettingsForFile(const char* path, Handle<AssetImportSettings> settings);
    // The settings of the file at from, and of every file below it when it is a folder, go with the file to
    // to (replacing any left there by an earlier file of that name); the number of files whose settings moved.
    int RepointImportSettings(const char* from, const char* to);
    size_t GetImportSettingsCount() const { return mImportSettings.size(); }

    /* Clocks: index 0 is the default clock */
    void ResetClocks();
    int AddClock(const char* name, float timeScale);
    // Not the default clock; callers pass an existing index.
    void RemoveClock(int index);
    void UpdateClock(int index, const ClockRecord& record);
    void SyncClocksToTimeManager();
    int GetClockCount() const { return static_cast<int>(mClocks.size()); }
    const ClockRecord& GetClock(int index) const { return mClocks[static_cast<size_t>(index)]; }
    // Parallel to the clocks; valid until the clocks change.
    const char* const* GetClockNames() const { return mClockNames.data(); }
    // Raw access for undo records: the whole list, the default clock first; the time manager follows.
    const std::vector<ClockRecord>& GetClocks() const { return mClocks; }
    void SetClocks(const std::vector<ClockRecord>& clocks);

    /* Custom colour channels: the identifier is the index 0 ... 127 */
    // Raw access for undo records; callers pass 0 ... 127.
    ChannelDefinition GetChannel(int id) const;
    void SetChannel(int id, const ChannelDefinition& definition);
    bool IsChannelActive(int id) const;
    void GetChannelColor(int id, float* rgba) const;
    void SetChannelColor(int id, const float* rgba);
    // *ids is left alone when there are none; it stays valid until the list changes.
    void GetChannelIDs(int** ids, int* count);
    Handle<StringObject> GetChannelName(int id) const;
    void SetChannelName(int id, const char* name);
    void DeleteChannel(int id);
    // The next free identifier after the cursor, round-robin; -1 when all 128 are in use.
    int AddChannel();
    // Callers pass 0 ... 127; neither the identifier list nor the cursor changes.
    void AddChannelToIndex(int id);
    static Color GetInitialColor(int id);
    uint32_t GetNextChannelCursor() const { return mNextChannelCursor; }
    // Raw access for undo records: the used identifiers in display order, and the allocation cursor.
    const std::vector<int>& GetChannelOrder() const { return mChannelIDs; }
    void SetChannelOrder(const std::vector<int>& ids) { mChannelIDs = ids; }
    void SetNextChannelCursor(uint32_t cursor) { mNextChannelCursor = cursor; }

    /* Export packages, by identifier */
    uint64_t CreateNewExportPackage();
    int FindExportPackage(uint64_t id) const;
    void DeleteExportPackage(uint64_t id);
    int GetExportPackageCount() const { return static_cast<int>(mExportPackages.size()); }
    const ExportPackage& GetExportPackageAt(int index) const { return mExportPackages[static_cast<size_t>(index)]; }
    // Raw access for undo records.
    const std::vector<ExportPackage>& GetExportPackages() const { return mExportPackages; }
    void SetExportPackages(const std::vector<ExportPackage>& packages) { mExportPackages = packages; }
    static const char* GetExportPackagePlatform(ExportPackageType type);
    static const char* GetExportPackageTypeName(ExportPackageType type);

    ExportPackageType GetExportPackageType(uint64_t id) const;
    void SetExportPackageType(uint64_t id, ExportPackageType type);
    // Null, not empty, when there is no name: callers test for null.
    const char* GetExportPackageName(uint64_t id) const;
    void SetExportPackageName(uint64_t id, const char* name);
    ExportQualitySettings GetExportPackageQualitySettings(uint64_t id) const;
    void SetExportPackageQualitySettings(uint64_t id, const ExportQualitySettings& settings);
    bool GetExportPackageSignEnabled(uint64_t id) const;
    void SetExportPackageSignEnabled(uint64_t id, bool enabled);
    const char* GetExportPackageSigningIdentity(uint64_t id) const;
    void SetExportPackageSigningIdentity(uint64_t id, const char* identity);
    bool GetExportPackageNotarizeEnabled(uint64_t id) const;
    void SetExportPackageNotarizeEnabled(uint64_t id, bool enabled);
    const char* GetExportPackageNotarizationProfile(uint64_t id) const;
    void SetExportPackageNotarizationProfile(uint64_t id, const char* profile);
    uint32_t GetExportPackageSteamAppID(uint64_t id) const;
    void SetExportPackageSteamAppID(uint64_t id, uint32_t appID);
    // Null when there is none.
    const char* GetExportPackageStartScenePath(uint64_t id) const;
    void SetExportPackageStartScenePath(uint64_t id, const char* path);
    const char* GetExternalDeploymentAddress(uint64_t id) const;
    void SetExternalDeploymentAddress(uint64_t id, const char* address);

private:
    static const char* TextOf(const Handle<StringObject>& text) { return text.Valid() ? text->CString() : ""; }
    void SetText(Handle<StringObject>& text, const char* value);
    ExportPackage* FindPackage(uint64_t id);
    const ExportPackage* FindPackage(uint64_t id) const;
    // A package's member, or the fallback when no package has the identifier; setting one with no package
    // does nothing. A text with no string object reads as the fallback too.
    template <class T> T PackageValue(uint64_t id, T ExportPackage::*member, T fallback) const;
    template <class T> void SetPackageValue(uint64_t id, T ExportPackage::*member, const T& value);
    const char* PackageText(uint64_t id, Handle<StringObject> ExportPackage::*member, const char* fallback) const;
    void SetPackageText(uint64_t id, Handle<StringObject> ExportPackage::*member, const char* text);
    void ResetChannel(int id);
    void ActivateChannel(int id);
    void CreateBuiltInVariables();
    void RebuildClockNames();
    void WriteArchive(const Handle<Archive>& archive, uint64_t packageIdentifier) const;
    void ReadArchive(const Handle<Archive>& archive);
    void ReadImportSettings(const Handle<Archive>& archive);
    void ReadClocks(const Handle<Archive>& archive);
    void ReadVirtualInputs(const Handle<Archive>& archive);
    void ReadChannels(const Handle<Archive>& archive);
    void ReadExportPackages(const Handle<Archive>& archive, uint32_t legacySteamAppID);

    Handle<VariableDatabase> mProjectVariables;
    Handle<VariableDatabase> mGlobalVariables;
    Handle<ListDatabase> mProjectLists;
    int32_t mStageWidth = 0;
    int32_t mStageHeight = 0;
    uint32_t mOriginLocation = 0;
    uint32_t mResizeBehavior = 0;
    int32_t mDamagedFileEntries = -1;
    Handle<StringObject> mTitle;
    Handle<StringObject> mCompany;
    Handle<StringObject> mCopyright;
    Handle<StringObject> mStartScenePath;
    Handle<StringObject> mEditorPlaytestPeerEndpoint;
    int32_t mGridUnits = 0;
    int32_t mRulerUnits = 0;
    bool mGridVisible = false;
    bool mRulersVisible = false;
    uint64_t mTimeVariableID = 0;
    uint64_t mDeltaTimeVariableID = 0;
    uint64_t mRealTimeVariableID = 0;
    uint64_t mMouseXVariableID = 0;
    uint64_t mMouseYVariableID = 0;
    uint64_t mNetworkPlayerSlotVariableID = 0;
    bool mAntiAliasing = false;
    bool mUsageStatisticsEnabled = false;
    bool mMCPServerEnabled = false;
    uint32_t mMCPServerPort = 0;
    std::map<Handle<StringObject>, Handle<AssetImportSettings>, StringObject::Comparator> mImportSettings;
    std::vector<ClockRecord> mClocks;
    std::vector<const char*> mClockNames;
    std::array<ChannelDefinition, kChannelCount> mChannels;
    std::vector<int> mChannelIDs;
    uint32_t mNextChannelCursor = 0;
    std::vector<ExportPackage> mExportPackages;
};
} // namespace Tvr
