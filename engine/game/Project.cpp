/*
 * Holds a project's settings, variables, clocks, channels and export packages, and carries them to
 * and from a tagged archive. Save builds the archive through WriteArchive and hands it to the
 * storage; Load decodes a file and ReadArchive spreads it over the same fields, so the two must
 * agree on entry types, nesting and byte layout. Network variables, achievements and virtual
 * inputs belong to managers of the AppRoot in the project's pool and are stored along with it when
 * those managers exist. Init must run first, because the other methods use the databases it
 * creates. Clock records are mirrored in the pool's TimeManager, and export packages are addressed
 * by a persistent identifier rather than by position.
 */
#include "engine/game/Project.h"

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetImportSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/core/TypeMap.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/InputManager.h"
#include "engine/network/NetworkSync.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// The web service's display name is a setting of the build.
#ifndef TVR_WEB_SERVICE_DISPLAY_NAME
#define TVR_WEB_SERVICE_DISPLAY_NAME "Tavrels"
#endif

namespace Tvr
{
namespace
{
// One handler serves the projects of all pools; the pool passed to it tells which project changed.
Project::OriginChangedHandler sOriginChanged = nullptr;

// These identifiers are stored in project files. Changing one makes the matching entry of existing
// files unreadable to ReadArchive.
constexpr int kTypeSYSV = MakeTypeID("SYSV");
constexpr int kTypeVRDB = MakeTypeID("VRDB");
constexpr int kTypeLIST = MakeTypeID("LIST");
constexpr int kTypeSCRN = MakeTypeID("SCRN");
constexpr int kTypeTITL = MakeTypeID("TITL");
constexpr int kTypeCMPY = MakeTypeID("CMPY");
constexpr int kTypeCOPY = MakeTypeID("COPY");
constexpr int kTypeSTRT = MakeTypeID("STRT");
constexpr int kTypeEPEP = MakeTypeID("EPEP");
constexpr int kTypeGRID = MakeTypeID("GRID");
constexpr int kTypeANTI = MakeTypeID("ANTI");
// Read at project level as the Steam application id of older files, and written and read under
// each package for the current layout.
constexpr int kTypeSTID = MakeTypeID("STID");
constexpr int kTypeAENA = MakeTypeID("AENA");
constexpr int kTypeMCPE = MakeTypeID("MCPE");
constexpr int kTypeMCPP = MakeTypeID("MCPP");
constexpr int kTypeIMPT = MakeTypeID("IMPT");
constexpr int kTypeIPTH = MakeTypeID("IPTH");
constexpr int kTypeTLST = MakeTypeID("TLST");
constexpr int kTypeTMID = MakeTypeID("TMID");
constexpr int kTypeTSCL = MakeTypeID("TSCL");
constexpr int kTypeTNAM = MakeTypeID("TNAM");
constexpr int kTypeBTTN = MakeTypeID("BTTN");
constexpr int kTypeBENT = MakeTypeID("BENT");
// IDEN and INDX are used under both button and axis entries; the parent entry tells which one they
// describe.
constexpr int kTypeIDEN = MakeTypeID("IDEN");
constexpr int kTypeINDX = MakeTypeID("INDX");
constexpr int kTypeBTNS = MakeTypeID("BTNS");
constexpr int kTypeKEYS = MakeTypeID("KEYS");
constexpr int kTypeMOUS = MakeTypeID("MOUS");
constexpr int kTypeEXCL = MakeTypeID("EXCL");
constexpr int kTypeBNAM = MakeTypeID("BNAM");
constexpr int kTypeAXIS = MakeTypeID("AXIS");
constexpr int kTypeAENT = MakeTypeID("AENT");
constexpr int kTypeCAXS = MakeTypeID("CAXS");
constexpr int kTypeINVT = MakeTypeID("INVT");
constexpr int kTypeANAM = MakeTypeID("ANAM");
constexpr int kTypeCHAL = MakeTypeID("CHAL");
constexpr int kTypeCHAE = MakeTypeID("CHAE");
constexpr int kTypeCHNI = MakeTypeID("CHNI");
constexpr int kTypeCHNC = MakeTypeID("CHNC");
constexpr int kTypeCHNN = MakeTypeID("CHNN");
constexpr int kTypeNIDX = MakeTypeID("NIDX");
constexpr int kTypeEPRT = MakeTypeID("EPRT");
constexpr int kTypeEPKG = MakeTypeID("EPKG");
constexpr int kTypeEPTY = MakeTypeID("EPTY");
// Only read, never written: the package type of older files, used when a package has no EPTY
// entry.
constexpr int kTypeTYPE = MakeTypeID("TYPE");
constexpr int kTypeCLMP = MakeTypeID("CLMP");
constexpr int kTypeIMAX = MakeTypeID("IMAX");
constexpr int kTypeEPNM = MakeTypeID("EPNM");
constexpr int kTypeEPAD = MakeTypeID("EPAD");
constexpr int kTypeEPSG = MakeTypeID("EPSG");
constexpr int kTypeEPNZ = MakeTypeID("EPNZ");
constexpr int kTypeEPSI = MakeTypeID("EPSI");
constexpr int kTypeEPNP = MakeTypeID("EPNP");
constexpr int kTypeEPSS = MakeTypeID("EPSS");

// The default clock is not stored in the file. ResetClocks creates it again under this name.
constexpr char kDefaultClockName[] = "Default";
constexpr char kNewChannelName[] = "New Custom Channel";
constexpr double kGoldenRatioConjugate = 0.618033988749895;
// Applies only to the web package made up for files that have no package list.
constexpr uint32_t kOldLayoutWebImageLimit = 1024;

// A null handle and an empty text count alike. WriteArchive uses this to leave out optional
// entries.
bool HasText(const Handle<StringObject>& text)
{
    return text.Valid() && text->Length() > 0;
}

// Channel identifiers arrive as int; a negative one counts as out of range.
bool IsChannelID(int id)
{
    // The cast turns a negative id into a huge number, so one comparison covers both ends: -1
    // becomes 4294967295 with a 32-bit int and fails the test.
    return static_cast<unsigned>(id) < static_cast<unsigned>(Project::kChannelCount);
}

// Adds an entry that exists to be the parent of others. Its single zero byte carries no
// information; the returned id is what the children are attached to.
int AddMarker(const Handle<Archive>& archive, int type, int parent)
{
    return archive->AddValue(type, parent, uint8_t{0});
}

// Gives a null handle when the pool has no AppRoot. Clock methods test for that and still update
// the project's own records, so a project works without a running instance.
Handle<TimeManager> GetTimeManagerOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
}

// The text of the first child of that type under the parent; false when there is none.
bool ReadChildString(const Handle<Archive>& archive, int parent, int type, std::string& text)
{
    return archive->ReadString(archive->FindChildIDByType(type, parent), text);
}

// Apart from the one for the channel id, callers ignore the result and rely on the default they
// set beforehand when the child is missing.
template <class T> bool ReadChildValue(const Handle<Archive>& archive, int parent, int type, T& value)
{
    return archive->ReadValue(archive->FindChildIDByType(type, parent), value);
}

// The axis and package switches are one bit in a byte: only bit 0 counts, the others are not the switch.
bool ReadChildBit(const Handle<Archive>& archive, int parent, int type, bool& value)
{
    // The value is left alone when the entry can't be read, so the caller's default stands. A
    // stored 3 gives true and a stored 2 gives false, since only the lowest bit is looked at.
    uint8_t byte = 0;
    if (!archive->ReadValue(archive->FindChildIDByType(type, parent), byte))
    {
        return false;
    }
    value = (byte & 1u) != 0;
    return true;
}
} // namespace

Project::Project() = default;

Project::~Project() = default;

// The order matters: the databases and texts must exist before CreateBuiltInVariables looks into
// the global variables and before Reset empties the rest. Reset leaves the global variables alone,
// so the identifiers fetched here stay good.
void Project::Init()
{
    const int pool = GetPool();
    mProjectVariables = ObjectTracker::CreateObject<VariableDatabase>(pool);
    mProjectVariables->SetSourceKind(static_cast<int32_t>(VariableDatabase::SourceKind::Project));
    mGlobalVariables = ObjectTracker::CreateObject<VariableDatabase>(pool);
    mGlobalVariables->SetSourceKind(static_cast<int32_t>(VariableDatabase::SourceKind::System));
    mProjectLists = ObjectTracker::CreateObject<ListDatabase>(pool);
    mProjectLists->SetSourceKind(1);
    mTitle = StringObject::CreateFromCString("", pool);
    mCompany = StringObject::CreateFromCString("", pool);
    mCopyright = StringObject::CreateFromCString("", pool);
    mStartScenePath = StringObject::CreateFromCString("", pool);
    mEditorPlaytestPeerEndpoint = StringObject::CreateFromCString("", pool);
    CreateBuiltInVariables();
    // The two visibility switches are set here and not in Reset, so resetting a project keeps what
    // the user has shown or hidden.
    mGridVisible = false;
    mRulersVisible = false;
    Reset();
}

// Runs from Init and again from ReadArchive after stored system variables were read. It can be
// repeated: a name that exists is only looked up, and its current value is not overwritten.
void Project::CreateBuiltInVariables()
{
    // Identifiers follow the database: a variable that exists keeps the one it has.
    struct BuiltIn
    {
        const char* name;
        double value;
        // A pointer to the member that receives the identifier, so that one loop can fill all the
        // fields. A new built-in needs a field and a row in the table.
        uint64_t Project::*identifier;
    };
    static constexpr BuiltIn kBuiltIns[] = {
        {PROJ_TIME_VAR_NAME, 0.0, &Project::mTimeVariableID},
        {PROJ_DELTA_TIME_VAR_NAME, 0.0, &Project::mDeltaTimeVariableID},
        {PROJ_REAL_TIME_VAR_NAME, 0.0, &Project::mRealTimeVariableID},
        {PROJ_MOUSE_X_VAR_NAME, 0.0, &Project::mMouseXVariableID},
        {PROJ_MOUSE_Y_VAR_NAME, 0.0, &Project::mMouseYVariableID},
        {PROJ_NETWORK_PLAYER_SLOT_VAR_NAME, -1.0, &Project::mNetworkPlayerSlotVariableID},
    };
    for (const BuiltIn& builtIn : kBuiltIns)
    {
        this->*builtIn.identifier = mGlobalVariables->Exists(builtIn.name)
                                        ? mGlobalVariables->GetIdentifier(builtIn.name)
                                        : mGlobalVariables->Create(builtIn.name, builtIn.value);
    }
}

// Brings the project back to an empty one with default settings. Export packages and global
// variables are not touched here, and the network variables and lists are emptied in the pool's
// NetworkSync because the project does not own them.
void Project::Reset()
{
    SetText(mTitle, "");
    SetText(mCompany, "");
    SetText(mCopyright, "");
    SetText(mStartScenePath, "");
    SetText(mEditorPlaytestPeerEndpoint, "");
    mStageWidth = kDefaultStageWidth;
    mStageHeight = kDefaultStageHeight;
    // Written straight to the field, so the origin handler is not called, unlike in
    // SetOriginLocation.
    mOriginLocation = static_cast<uint32_t>(OriginLocation::Center);
    mResizeBehavior = kDefaultResizeBehavior;
    mGridUnits = kDefaultGridUnits;
    mRulerUnits = kDefaultRulerUnits;
    if (mProjectVariables.Valid())
    {
        mProjectVariables->RemoveAll();
    }
    if (mProjectLists.Valid())
    {
        mProjectLists->RemoveAll();
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<NetworkSync> sync = root.Valid() ? root->GetNetworkSync() : Handle<NetworkSync>();
    if (sync.Valid() && sync->GetVariables().Valid() && sync->GetLists().Valid())
    {
        sync->GetVariables()->RemoveAll();
        sync->GetLists()->RemoveAll();
    }
    mAntiAliasing = false;
    mUsageStatisticsEnabled = true;
    mMCPServerEnabled = false;
    mMCPServerPort = kDefaultMCPServerPort;
    mImportSettings.clear();
    mChannelIDs.clear();
    // The id list is cleared just above and the definitions here; both have to go, because
    // AddChannel looks for free slots by the active flag and not by the list.
    for (int id = 0; id < kChannelCount; ++id)
    {
        ResetChannel(id);
    }
    // AddChannel starts looking one past the cursor, so the first channel added after a reset gets
    // id 1, and id 0 comes up only after the search wraps around.
    mNextChannelCursor = 0;
    ResetClocks();
}

// An existing string object is changed in place, so whoever holds the same object sees the new
// text. A null value is stored as empty text, and a null handle gets a new object in this
// project's pool.
void Project::SetText(Handle<StringObject>& text, const char* value)
{
    if (text.Valid())
    {
        text->Set(value != nullptr ? value : "");
    }
    else
    {
        text = StringObject::CreateFromCString(value != nullptr ? value : "", GetPool());
    }
}

/* Settings */

void Project::SetViewportSize(Vector2 size)
{
    // The conversion cuts off the fraction: a width of 1279.9 becomes 1279.
    mStageWidth = static_cast<int32_t>(size.x);
    mStageHeight = static_cast<int32_t>(size.y);
}

// Only the two known locations are accepted; another value is logged and the current one stays.
void Project::SetOriginLocation(OriginLocation location)
{
    const auto value = static_cast<uint32_t>(location);
    if (location != OriginLocation::BottomLeft && location != OriginLocation::Center)
    {
        TVR_LOG_MESSAGE("Ignored the unknown origin location %u for the project", static_cast<unsigned>(value));
        return;
    }
    // An unchanged location returns before the handler, which would otherwise move the scene's
    // content without the origin having moved.
    if (value == mOriginLocation)
    {
        return;
    }
    // Stored before the handler runs, so a handler that asks the project for its origin gets the
    // new one. Loading writes the field directly and does not come through here.
    mOriginLocation = value;
    // The open scene keeps its look: its content moves with the origin.
    if (sOriginChanged != nullptr)
    {
        sOriginChanged(GetPool(), location);
    }
}

void Project::SetOriginChangedHandler(OriginChangedHandler handler)
{
    // Replaces the previous handler; null turns the notification off.
    sOriginChanged = handler;
}

const char* Project::GetStartScenePath() const
{
    // A target's own first scene belongs to the game exported for it, whose project file names it as the
    // first scene (Serialize): every other reader of the project (a player on the folder or on a package of
    // the whole project, the headless host) starts on the project's.
    return TextOf(mStartScenePath);
}

// The endpoint field is used only when the pool 0 instance exists, is in editor mode and has a
// test mode other than 0. If one of these fails, the fixed port text is returned. Builds without
// the editor don't look at the field at all.
const char* Project::GetActiveJoinEndpoint() const
{
#ifdef TVR_EDITOR_BUILD
    // The test mode lives on the editor instance (pool 0) alone: a play-in-editor player's copy of the
    // project asks there. Players of the same process connect through the loopback port; over the LAN the
    // address the Network pane holds, which the copy carries along.
    Handle<AppRoot> editor = AppRoot::GetInstance(0);
    if (!editor.Valid() || editor->GetMode() != AppRoot::Mode::Editor || editor->GetNetworkPlayTest() == 0)
    {
        return "5000";
    }
    return TextOf(mEditorPlaytestPeerEndpoint);
#else
    return "";
#endif
}

/* Import settings */

Handle<AssetImportSettings> Project::GetImportSettingsForFile(const char* path) const
{
    Handle<StringObject> key = StringObject::CreateFromCString(path != nullptr ? path : "", GetPool());
    auto found = mImportSettings.find(key);
    return found != mImportSettings.end() ? found->second : Handle<AssetImportSettings>();
}

// An entry that already exists for the path is replaced. A null path is filed under the empty
// text, just as GetImportSettingsForFile looks it up.
void Project::SetImportSettingsForFile(const char* path, Handle<AssetImportSettings> settings)
{
    Handle<StringObject> key = StringObject::CreateFromCString(path != nullptr ? path : "", GetPool());
    mImportSettings[key] = settings;
}

// Follows a file or folder that was renamed or moved, and returns how many entries changed their
// path. Nothing happens when either path is empty or both are the same.
int Project::RepointImportSettings(const char* from, const char* to)
{
    const std::string source = from != nullptr ? from : "";
    const std::string target = to != nullptr ? to : "";
    if (source.empty() || target.empty() || source == target)
    {
        return 0;
    }
    // Moved entries are collected first and inserted after the loop. Moving "a" to "a/b" shows
    // why: "a/x" becomes "a/b/x", which is itself inside "a", and could be met and moved again if
    // it were inserted during the walk.
    std::vector<std::pair<std::string, Handle<AssetImportSettings>>> moved;
    for (auto it = mImportSettings.begin(); it != mImportSettings.end();)
    {
        const std::string path = it->first.Valid() ? it->first->GetStdString() : std::string();
        // The slash test keeps siblings with the same beginning out. With the source "art/tree",
        // "art/tree/leaf.png" is inside, but "art/tree2.png" is not, because the character after
        // the prefix is '2'.
        const bool inside =
            path.size() > source.size() && path.compare(0, source.size(), source) == 0 && path[source.size()] == '/';
        if (path != source && !inside)
        {
            ++it;
            continue;
        }
        // The rest after the source is kept with its slash: from "art/tree" to "art/oak",
        // "art/tree/leaf.png" keeps "/leaf.png" and becomes "art/oak/leaf.png". For the file or
        // folder itself the rest is empty.
        moved.emplace_back(target + path.substr(source.size()), it->second);
        // Erasing gives the next valid iterator, which is why the loop header does not advance it.
        it = mImportSettings.erase(it);
    }
    for (const auto& [path, settings] : moved)
    {
        Handle<StringObject> key = StringObject::CreateFromStdString(path, GetPool());
        // When the target path already has settings, the moved ones take their place.
        mImportSettings[key] = settings;
        if (settings.Valid())
        {
            // The settings object is told its new path as well, so that it does not keep pointing
            // at the old file.
            settings->FollowFile(path.c_str());
        }
    }
    return static_cast<int>(moved.size());
}

/* Clocks */

void Project::RebuildClockNames()
{
    // The names are a second list with the same indices as mClocks. A method that changes mClocks
    // has to call this before it returns, or the two lists drift apart.
    mClockNames.clear();
    for (const ClockRecord& clock : mClocks)
    {
        mClockNames.push_back(TextOf(clock.name));
    }
}

// Leaves exactly one clock: the default at index 0, with identifier 0 and normal speed. The
// default is not registered with the time manager, and other methods rely on the value 0 to
// recognise it.
void Project::ResetClocks()
{
    Handle<TimeManager> timeManager = GetTimeManagerOf(GetPool());
    if (timeManager.Valid())
    {
        timeManager->ClearClocks();
    }
    mClocks.clear();
    mClocks.push_back(ClockRecord{StringObject::CreateFromCString(kDefaultClockName, GetPool()), 0, 1.0f});
    RebuildClockNames();
}

// Returns the index of the new clock, which is the last one. The time manager learns only the
// identifier here; the time scale stays in the record until SyncClocksToTimeManager passes it on.
int Project::AddClock(const char* name, float timeScale)
{
    ClockRecord record{StringObject::CreateFromCString(name != nullptr ? name : "", GetPool()),
                       CreatePersistentIdentifier(), timeScale};
    Handle<TimeManager> timeManager = GetTimeManagerOf(GetPool());
    if (timeManager.Valid())
    {
        timeManager->RegisterClock(record.identifier);
    }
    mClocks.push_back(record);
    RebuildClockNames();
    return static_cast<int>(mClocks.size()) - 1;
}

void Project::RemoveClock(int index)
{
    // Index 0 is refused together with negative and too large ones, because the default clock must
    // stay.
    if (index <= 0 || index >= static_cast<int>(mClocks.size()))
    {
        return;
    }
    Handle<TimeManager> timeManager = GetTimeManagerOf(GetPool());
    if (timeManager.Valid())
    {
        // Has to come before the erase, which would move the next clock into this index and give
        // the wrong identifier.
        timeManager->RemoveClock(mClocks[static_cast<size_t>(index)].identifier);
    }
    mClocks.erase(mClocks.begin() + index);
    RebuildClockNames();
}

// Replaces the record only; the time manager is not told. Unlike RemoveClock, it accepts index 0,
// so the default clock can be changed.
void Project::UpdateClock(int index, const ClockRecord& record)
{
    if (index < 0 || index >= static_cast<int>(mClocks.size()))
    {
        return;
    }
    mClocks[static_cast<size_t>(index)] = record;
    RebuildClockNames();
}

// Takes over a whole list, for which the caller keeps the default clock at index 0. An empty list
// would leave no clock at all, so it means a reset instead.
void Project::SetClocks(const std::vector<ClockRecord>& clocks)
{
    if (clocks.empty())
    {
        ResetClocks();
        return;
    }
    // Only the clocks that come or go change in the time manager: the others keep their running time.
    const auto holds = [](const std::vector<ClockRecord>& list, uint64_t identifier)
    {
        return std::any_of(list.begin(), list.end(),
                           [identifier](const ClockRecord& clock) { return clock.identifier == identifier; });
    };
    Handle<TimeManager> timeManager = GetTimeManagerOf(GetPool());
    if (timeManager.Valid())
    {
        // Compares the old list with the new one by identifier. Going from clocks 0, 7, 8 to 0, 8,
        // 9 removes 7 and registers 9, while 8 is left running and 0 is passed over as the
        // default.
        for (const ClockRecord& clock : mClocks)
        {
            if (clock.identifier != 0 && !holds(clocks, clock.identifier))
            {
                timeManager->RemoveClock(clock.identifier);
            }
        }
        for (const ClockRecord& clock : clocks)
        {
            if (clock.identifier != 0 && !holds(mClocks, clock.identifier))
            {
                timeManager->RegisterClock(clock.identifier);
            }
        }
    }
    // Assigned only after both loops, since they need the old list to find out what changed.
    mClocks = clocks;
    RebuildClockNames();
}

// Rebuilds the time manager's clocks from the records, including the time scales that AddClock,
// UpdateClock and SetClocks don't pass on. Because the clocks are cleared first, this is a fresh
// start and not an update of running ones.
void Project::SyncClocksToTimeManager()
{
    Handle<TimeManager> timeManager = GetTimeManagerOf(GetPool());
    if (!timeManager.Valid())
    {
        return;
    }
    timeManager->ClearClocks();
    // Starts at 1 because the default clock at index 0 is not registered.
    for (size_t i = 1; i < mClocks.size(); ++i)
    {
        timeManager->RegisterClock(mClocks[i].identifier);
        timeManager->SetTimeScale(mClocks[i].identifier, mClocks[i].timeScale);
    }
}

/* Channels */

void Project::ResetChannel(int id)
{
    // The id is not checked here; callers pass one that is in range.
    mChannels[static_cast<size_t>(id)] = ChannelDefinition();
}

// Returns a copy, so changes to it need SetChannel to take effect. An id out of range gives a
// default definition.
Project::ChannelDefinition Project::GetChannel(int id) const
{
    return IsChannelID(id) ? mChannels[static_cast<size_t>(id)] : ChannelDefinition();
}

void Project::SetChannel(int id, const ChannelDefinition& definition)
{
    if (IsChannelID(id))
    {
        mChannels[static_cast<size_t>(id)] = definition;
    }
}

bool Project::IsChannelActive(int id) const
{
    return IsChannelID(id) && mChannels[static_cast<size_t>(id)].active;
}

// For a null target or an inactive channel nothing is written, so the caller should fill the four
// floats beforehand if it reads them regardless.
void Project::GetChannelColor(int id, float* rgba) const
{
    if (rgba == nullptr || !IsChannelActive(id))
    {
        return;
    }
    const Color& color = mChannels[static_cast<size_t>(id)].color;
    rgba[0] = color.r;
    rgba[1] = color.g;
    rgba[2] = color.b;
    rgba[3] = color.a;
}

void Project::SetChannelColor(int id, const float* rgba)
{
    if (rgba == nullptr || !IsChannelActive(id))
    {
        return;
    }
    mChannels[static_cast<size_t>(id)].color = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Hands out the project's own array and not a copy: adding or deleting a channel can make the
// pointer stale. With no channels the count is 0 and the pointer is left as the caller set it.
void Project::GetChannelIDs(int** ids, int* count)
{
    if (count != nullptr)
    {
        *count = static_cast<int>(mChannelIDs.size());
    }
    if (ids != nullptr && !mChannelIDs.empty())
    {
        *ids = mChannelIDs.data();
    }
}

Handle<StringObject> Project::GetChannelName(int id) const
{
    return IsChannelActive(id) ? mChannels[static_cast<size_t>(id)].name : Handle<StringObject>();
}

void Project::SetChannelName(int id, const char* name)
{
    if (IsChannelActive(id))
    {
        SetText(mChannels[static_cast<size_t>(id)].name, name);
    }
}

void Project::DeleteChannel(int id)
{
    if (!IsChannelActive(id))
    {
        return;
    }
    ResetChannel(id);
    // The id leaves the list as well as losing its active flag, so WriteArchive no longer stores
    // it and AddChannel can hand it out again.
    mChannelIDs.erase(std::remove(mChannelIDs.begin(), mChannelIDs.end(), id), mChannelIDs.end());
}

// Gives the slot the default name and a color derived from its id, overwriting what was there. The
// id must be in range.
void Project::ActivateChannel(int id)
{
    ChannelDefinition& channel = mChannels[static_cast<size_t>(id)];
    channel.active = true;
    SetText(channel.name, kNewChannelName);
    channel.color = GetInitialColor(id);
}

// Searches round-robin from the last id handed out, so a deleted channel's id is not reused at
// once. With the cursor at 5 and 6 taken, the new id is 7. Returns -1 when all channels are
// active.
int Project::AddChannel()
{
    uint32_t candidate = mNextChannelCursor;
    for (int attempt = 0; attempt < kChannelCount; ++attempt)
    {
        // The remainder wraps the search back to 0 after the last id; kChannelCount steps visit
        // each slot once, ending with the one at the cursor.
        candidate = (candidate + 1) % kChannelCount;
        if (!mChannels[candidate].active)
        {
            mNextChannelCursor = candidate;
            ActivateChannel(static_cast<int>(candidate));
            mChannelIDs.push_back(static_cast<int>(candidate));
            return static_cast<int>(candidate);
        }
    }
    return -1;
}

// Activates a slot the caller chose. Neither the cursor nor mChannelIDs, the list that
// GetChannelIDs returns and WriteArchive walks, is changed.
void Project::AddChannelToIndex(int id)
{
    if (IsChannelID(id))
    {
        ActivateChannel(id);
    }
}

Color Project::GetInitialColor(int id)
{
    // Successive identifiers step the hue by the golden-ratio conjugate, so neighbours look distinct.
    const double x = static_cast<double>(id) * kGoldenRatioConjugate;
    // Keeps only the fraction as the hue: id 1 gives about 0.618, id 2 gives 1.236 and so 0.236,
    // id 3 gives 1.854 and so 0.854. Saturation and lightness are the same for all.
    const float hue = static_cast<float>(x - std::trunc(x));
    return Color::HslToRgb(hue, 0.8f, 0.45f);
}

/* Export packages */

uint64_t Project::CreateNewExportPackage()
{
    // Fields other than the identifier keep their defaults. The caller fills them through the
    // setters, using the returned identifier.
    ExportPackage package;
    package.identifier = CreatePersistentIdentifier();
    mExportPackages.push_back(package);
    return package.identifier;
}

// The index is good only until a package is added or deleted, so callers outside should keep the
// identifier instead. Returns -1 for an unknown one.
int Project::FindExportPackage(uint64_t id) const
{
    for (size_t i = 0; i < mExportPackages.size(); ++i)
    {
        if (mExportPackages[i].identifier == id)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The pointer leads into the package list itself, so don't hold it across CreateNewExportPackage
// or DeleteExportPackage, which can move the elements.
Project::ExportPackage* Project::FindPackage(uint64_t id)
{
    const int index = FindExportPackage(id);
    return index >= 0 ? &mExportPackages[static_cast<size_t>(index)] : nullptr;
}

const Project::ExportPackage* Project::FindPackage(uint64_t id) const
{
    const int index = FindExportPackage(id);
    return index >= 0 ? &mExportPackages[static_cast<size_t>(index)] : nullptr;
}

void Project::DeleteExportPackage(uint64_t id)
{
    const int index = FindExportPackage(id);
    if (index >= 0)
    {
        mExportPackages.erase(mExportPackages.begin() + index);
    }
}

const char* Project::GetExportPackagePlatform(ExportPackageType type)
{
    // Indexed by the value of the type, so the order has to follow the enumeration, here and in
    // GetExportPackageTypeName. A value beyond the table, such as 6, gives the empty text instead
    // of reading past its end.
    static constexpr const char* kPlatforms[] = {"macos", "windows", "web", "console", "tavrels", "linux"};
    const auto index = static_cast<uint32_t>(type);
    return index < std::size(kPlatforms) ? kPlatforms[index] : "";
}

const char* Project::GetExportPackageTypeName(ExportPackageType type)
{
    static constexpr const char* kNames[] = {"macOS", "Windows", "Web", "Console", TVR_WEB_SERVICE_DISPLAY_NAME,
                                             "Linux"};
    const auto index = static_cast<uint32_t>(type);
    return index < std::size(kNames) ? kNames[index] : "";
}

// The getters for plain fields go through here: the member pointer picks the field, and the
// fallback answers for an unknown identifier.
template <class T> T Project::PackageValue(uint64_t id, T ExportPackage::*member, T fallback) const
{
    const ExportPackage* package = FindPackage(id);
    return package != nullptr ? package->*member : fallback;
}

// An unknown identifier is ignored without a message, so the setters built on this can be called
// for a package that was just deleted.
template <class T> void Project::SetPackageValue(uint64_t id, T ExportPackage::*member, const T& value)
{
    if (ExportPackage* package = FindPackage(id))
    {
        package->*member = value;
    }
}

// The fallback covers both an unknown package and a text that was never set. Getters that pass
// null let the caller tell these from an empty text; those that pass "" don't.
const char* Project::PackageText(uint64_t id, Handle<StringObject> ExportPackage::*member, const char* fallback) const
{
    const ExportPackage* package = FindPackage(id);
    return package != nullptr && (package->*member).Valid() ? (package->*member)->CString() : fallback;
}

void Project::SetPackageText(uint64_t id, Handle<StringObject> ExportPackage::*member, const char* text)
{
    if (ExportPackage* package = FindPackage(id))
    {
        SetText(package->*member, text);
    }
}

// An unknown identifier reports Windows, so this can't be used to test whether a package exists.
Project::ExportPackageType Project::GetExportPackageType(uint64_t id) const
{
    return static_cast<ExportPackageType>(
        PackageValue(id, &ExportPackage::type, static_cast<uint32_t>(ExportPackageType::Windows)));
}

void Project::SetExportPackageType(uint64_t id, ExportPackageType type)
{
    SetPackageValue(id, &ExportPackage::type, static_cast<uint32_t>(type));
}

const char* Project::GetExportPackageName(uint64_t id) const
{
    return PackageText(id, &ExportPackage::name, nullptr);
}

void Project::SetExportPackageName(uint64_t id, const char* name)
{
    SetPackageText(id, &ExportPackage::name, name);
}

// The settings come back by value; a change has to be written back with
// SetExportPackageQualitySettings.
ExportQualitySettings Project::GetExportPackageQualitySettings(uint64_t id) const
{
    return PackageValue(id, &ExportPackage::qualitySettings, ExportQualitySettings());
}

void Project::SetExportPackageQualitySettings(uint64_t id, const ExportQualitySettings& settings)
{
    SetPackageValue(id, &ExportPackage::qualitySettings, settings);
}

bool Project::GetExportPackageSignEnabled(uint64_t id) const
{
    return PackageValue(id, &ExportPackage::signEnabled, false);
}

void Project::SetExportPackageSignEnabled(uint64_t id, bool enabled)
{
    SetPackageValue(id, &ExportPackage::signEnabled, enabled);
}

const char* Project::GetExportPackageSigningIdentity(uint64_t id) const
{
    return PackageText(id, &ExportPackage::signingIdentity, "");
}

void Project::SetExportPackageSigningIdentity(uint64_t id, const char* identity)
{
    SetPackageText(id, &ExportPackage::signingIdentity, identity);
}

bool Project::GetExportPackageNotarizeEnabled(uint64_t id) const
{
    return PackageValue(id, &ExportPackage::notarizeEnabled, false);
}

void Project::SetExportPackageNotarizeEnabled(uint64_t id, bool enabled)
{
    SetPackageValue(id, &ExportPackage::notarizeEnabled, enabled);
}

const char* Project::GetExportPackageNotarizationProfile(uint64_t id) const
{
    return PackageText(id, &ExportPackage::notarizationProfile, "");
}

void Project::SetExportPackageNotarizationProfile(uint64_t id, const char* profile)
{
    SetPackageText(id, &ExportPackage::notarizationProfile, profile);
}

uint32_t Project::GetExportPackageSteamAppID(uint64_t id) const
{
    return PackageValue(id, &ExportPackage::steamAppID, 0u);
}

void Project::SetExportPackageSteamAppID(uint64_t id, uint32_t appID)
{
    SetPackageValue(id, &ExportPackage::steamAppID, appID);
}

// Null means the target has no first scene of its own.
const char* Project::GetExportPackageStartScenePath(uint64_t id) const
{
    return PackageText(id, &ExportPackage::startScenePath, nullptr);
}

// Passing null stores an empty text, not a null handle. Both make WriteArchive fall back to the
// project's scene and leave out the EPSS entry, so after saving and loading the getter gives null
// again.
void Project::SetExportPackageStartScenePath(uint64_t id, const char* path)
{
    SetPackageText(id, &ExportPackage::startScenePath, path);
}

const char* Project::GetExternalDeploymentAddress(uint64_t id) const
{
    return PackageText(id, &ExportPackage::externalDeploymentAddress, "");
}

void Project::SetExternalDeploymentAddress(uint64_t id, const char* address)
{
    SetPackageText(id, &ExportPackage::externalDeploymentAddress, address);
}

/* Duplicate */

Handle<Project> Project::Duplicate(int pool) const
{
    // The copy lives in another pool, as for a play-in-editor player. The variable and list
    // databases are duplicated into that pool, so that what the player changes there doesn't reach
    // this project's values.
    Handle<Project> copy(ObjectTracker::CreateObject<Project>(pool));
    copy->mTitle = mTitle;
    copy->mCompany = mCompany;
    copy->mCopyright = mCopyright;
    copy->mStartScenePath = mStartScenePath;
    copy->mEditorPlaytestPeerEndpoint = mEditorPlaytestPeerEndpoint;
    copy->mOriginLocation = mOriginLocation;
    copy->mResizeBehavior = mResizeBehavior;
    copy->mStageWidth = mStageWidth;
    copy->mStageHeight = mStageHeight;
    copy->mGridUnits = mGridUnits;
    copy->mRulerUnits = mRulerUnits;
    if (mProjectVariables.Valid())
    {
        copy->mProjectVariables = mProjectVariables->Duplicate(pool);
    }
    if (mGlobalVariables.Valid())
    {
        copy->mGlobalVariables = mGlobalVariables->Duplicate(pool);
    }
    if (mProjectLists.Valid())
    {
        copy->mProjectLists = mProjectLists->Duplicate(pool);
    }
    copy->mAntiAliasing = mAntiAliasing;
    // A play-in-editor copy reports usage only when the project it came from allows it.
    copy->mUsageStatisticsEnabled = mUsageStatisticsEnabled;
    copy->mMCPServerEnabled = mMCPServerEnabled;
    copy->mMCPServerPort = mMCPServerPort;
    // The handles are copied, not the settings behind them: both projects refer to the same import
    // settings objects.
    for (const auto& [path, settings] : mImportSettings)
    {
        copy->mImportSettings[path] = settings;
    }
    // Copies the records only. The time manager of the target pool learns of these clocks through
    // SyncClocksToTimeManager.
    copy->mClocks = mClocks;
    copy->RebuildClockNames();
    copy->mChannels = mChannels;
    copy->mChannelIDs = mChannelIDs;
    copy->mNextChannelCursor = mNextChannelCursor;
    // Packages keep their identifiers, so an identifier taken from the original finds the same
    // package in the copy.
    copy->mExportPackages = mExportPackages;
    return copy;
}

/* The project file */

bool Project::Save(const char* path, Handle<StorageInterface> storage, uint64_t packageIdentifier)
{
    // An identifier of 0 saves the whole project; another one writes the reduced project file of
    // the game exported for that package.
    if (path == nullptr || !storage.Valid())
    {
        return false;
    }
    // What was read of a damaged project file is only part of it: the author decides whether it replaces the file.
    if (!MayWriteOverDamagedFile(path))
    {
        return false;
    }
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(GetPool()));
    WriteArchive(archive, packageIdentifier);
    // Storages that write plain files replace the old file only once the new one is complete.
    const bool saved = storage->SaveArchive(path, *archive);
    // The path is noted as whole only after the storage reports success. After a failed save the
    // old file may still be the damaged one.
    if (saved)
    {
        NoteWholeFile(path);
    }
    return saved;
}

void Project::WriteArchive(const Handle<Archive>& archive, uint64_t packageIdentifier) const
{
    // Since 0 stands for the whole project, no package may have the identifier 0;
    // ReadExportPackages skips those that do.
    const bool wholeProject = packageIdentifier == 0;

    mProjectVariables->Serialize(archive, -1, false);
    // The global variables go below their own SYSV entry. This is how ReadArchive tells them from
    // the project variables, which the same class writes at the top level.
    const int system = AddMarker(archive, kTypeSYSV, -1);
    mGlobalVariables->Serialize(archive, system, false);
    mProjectLists->Serialize(archive, -1, false);
    Handle<AppRoot> instance = AppRoot::GetInstance(GetPool());
    if (instance.Valid() && instance->GetNetworkSync().Valid())
    {
        instance->GetNetworkSync()->Serialize(archive, -1, false);
    }

    // Four 32-bit values in a row: ReadArchive takes them at the byte offsets 0, 4, 8 and 12, so
    // their order and size must not change.
    const int32_t screen[4] = {mStageWidth, mStageHeight, static_cast<int32_t>(mOriginLocation),
                               static_cast<int32_t>(mResizeBehavior)};
    archive->Add(kTypeSCRN, -1, screen, sizeof(screen), true);
    if (HasText(mTitle))
    {
        CopyStringToArchive(archive, kTypeTITL, mTitle, -1);
    }
    if (HasText(mCompany))
    {
        CopyStringToArchive(archive, kTypeCMPY, mCompany, -1);
    }
    if (HasText(mCopyright))
    {
        CopyStringToArchive(archive, kTypeCOPY, mCopyright, -1);
    }
    // The game exported for a package starts on the package's own first scene when it has one.
    const ExportPackage* exported = wholeProject ? nullptr : FindPackage(packageIdentifier);
    // An unknown package, or one without a scene of its own, falls back to the project's start
    // scene. The reference binds to one of the two fields without copying the handle.
    const Handle<StringObject>& startScene =
        exported != nullptr && HasText(exported->startScenePath) ? exported->startScenePath : mStartScenePath;
    if (HasText(startScene))
    {
        CopyStringToArchive(archive, kTypeSTRT, startScene, -1);
    }
    // The endpoint is the editor's own setting, stored whether or not a start scene is chosen; an
    // exported file leaves it out.
    if (wholeProject && HasText(mEditorPlaytestPeerEndpoint))
    {
        CopyStringToArchive(archive, kTypeEPEP, mEditorPlaytestPeerEndpoint, -1);
    }
    // The ruler units come first and the grid units second, at the offsets 0 and 4 that
    // ReadArchive uses.
    const uint32_t grid[2] = {static_cast<uint32_t>(mRulerUnits), static_cast<uint32_t>(mGridUnits)};
    archive->Add(kTypeGRID, -1, grid, sizeof(grid), true);
    archive->AddFlag(kTypeANTI, -1, mAntiAliasing);
    archive->AddFlag(kTypeAENA, -1, mUsageStatisticsEnabled);
    archive->AddFlag(kTypeMCPE, -1, mMCPServerEnabled);
    archive->AddValue(kTypeMCPP, -1, mMCPServerPort);
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetAchievementManager().Valid())
    {
        root->GetAchievementManager()->Serialize(archive, -1, false);
    }

    if (!mImportSettings.empty())
    {
        const int imports = AddMarker(archive, kTypeIMPT, -1);
        for (const auto& [path, settings] : mImportSettings)
        {
            // The path is the value of the entry and the settings are its child. A path with null
            // settings is written without a child, and ReadImportSettings skips it.
            const int entry = CopyStringToArchive(archive, kTypeIPTH, path, imports);
            if (entry >= 0 && settings.Valid())
            {
                settings->Serialize(archive, entry, false);
            }
        }
    }

    const int clocks = AddMarker(archive, kTypeTLST, -1);
    for (const ClockRecord& clock : mClocks)
    {
        // The default clock is left out because ResetClocks creates it anew on every load; stored,
        // it would be a second one.
        if (clock.identifier == 0)
        {
            continue;
        }
        // The identifier is the value of the entry itself, with scale and name as children.
        // ReadClocks depends on this nesting.
        const int entry = archive->AddValue(kTypeTMID, clocks, clock.identifier);
        archive->AddValue(kTypeTSCL, entry, clock.timeScale);
        CopyStringToArchive(archive, kTypeTNAM, clock.name, entry);
    }

    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    if (input.Valid() && input->GetVirtualButtonCount() > 0)
    {
        const int buttons = AddMarker(archive, kTypeBTTN, -1);
        for (int i = 0; i < input->GetVirtualButtonCount(); ++i)
        {
            // Buttons are walked by index, but the input manager looks them up by identifier,
            // hence the two calls. The axes below work the same way.
            const InputManager::VirtualButton button =
                input->GetRegisteredVirtualButton(input->GetVirtualButtonIDByIndex(i));
            const int entry = AddMarker(archive, kTypeBENT, buttons);
            archive->AddValue(kTypeIDEN, entry, button.mIdentifier);
            archive->AddValue(kTypeINDX, entry, button.mController);
            archive->AddValue(kTypeBTNS, entry, button.mControllerButtons);
            archive->AddValue(kTypeKEYS, entry, button.mKeys);
            archive->AddValue(kTypeMOUS, entry, button.mMouseButtons);
            archive->AddValue(kTypeEXCL, entry, button.mRequireAll);
            CopyStringToArchive(archive, kTypeBNAM, button.mName, entry);
        }
    }
    if (input.Valid() && input->GetVirtualAxisCount() > 0)
    {
        const int axes = AddMarker(archive, kTypeAXIS, -1);
        for (int i = 0; i < input->GetVirtualAxisCount(); ++i)
        {
            const InputManager::VirtualAxis axis = input->GetRegisteredVirtualAxis(input->GetVirtualAxisIDByIndex(i));
            const int entry = AddMarker(archive, kTypeAENT, axes);
            archive->AddValue(kTypeIDEN, entry, axis.mIdentifier);
            archive->AddValue(kTypeINDX, entry, axis.mController);
            archive->AddValue(kTypeCAXS, entry, axis.mAxes);
            archive->AddFlag(kTypeINVT, entry, axis.mInvert);
            CopyStringToArchive(archive, kTypeANAM, axis.mName, entry);
        }
    }

    if (!mChannelIDs.empty())
    {
        const int channels = AddMarker(archive, kTypeCHAL, -1);
        for (int id : mChannelIDs)
        {
            // The id is used as an array index next, so one out of range is passed over.
            if (!IsChannelID(id))
            {
                continue;
            }
            const ChannelDefinition& channel = mChannels[static_cast<size_t>(id)];
            const int entry = AddMarker(archive, kTypeCHAE, channels);
            archive->AddValue(kTypeCHNI, entry, static_cast<uint32_t>(id));
            archive->AddValue(kTypeCHNC, entry, channel.color);
            CopyStringToArchive(archive, kTypeCHNN, channel.name, entry);
        }
    }

    archive->AddValue(kTypeNIDX, -1, mNextChannelCursor);
    // Written even when there are no packages. Without this entry, ReadExportPackages would take
    // the file for an old one and make up a Windows and a web package.
    const int packages = AddMarker(archive, kTypeEPRT, -1);
    for (const ExportPackage& package : mExportPackages)
    {
        // An exported game's file names its own target only, not the project's other ones.
        if (!wholeProject && package.identifier != packageIdentifier)
        {
            continue;
        }
        const int entry = archive->AddValue(kTypeEPKG, packages, package.identifier);
        archive->AddValue(kTypeEPTY, entry, package.type);
        archive->AddValue(kTypeSTID, entry, package.steamAppID);
        archive->AddFlag(kTypeCLMP, entry, package.qualitySettings.clampImages);
        archive->AddValue(kTypeIMAX, entry, package.qualitySettings.maxImageDimension);
        CopyStringToArchive(archive, kTypeEPNM, package.name, entry);
        // Paths, the deployment address and the signing settings concern the author's project and
        // stay out of the file that goes with an exported game.
        if (wholeProject)
        {
            // Kept with the project, so that the target's first scene outlives the session it was chosen in.
            if (HasText(package.startScenePath))
            {
                CopyStringToArchive(archive, kTypeEPSS, package.startScenePath, entry);
            }
            if (HasText(package.externalDeploymentAddress))
            {
                CopyStringToArchive(archive, kTypeEPAD, package.externalDeploymentAddress, entry);
            }
            archive->AddFlag(kTypeEPSG, entry, package.signEnabled);
            archive->AddFlag(kTypeEPNZ, entry, package.notarizeEnabled);
            if (HasText(package.signingIdentity))
            {
                CopyStringToArchive(archive, kTypeEPSI, package.signingIdentity, entry);
            }
            if (HasText(package.notarizationProfile))
            {
                CopyStringToArchive(archive, kTypeEPNP, package.notarizationProfile, entry);
            }
        }
    }
}

// Returns true for a damaged file too, as long as there were bytes to decode; mDamagedFileEntries
// then holds the number of entries recovered, and -1 for a whole file. Nothing is reset first, so
// a text missing from the file keeps its present value.
bool Project::Load(const char* path, Handle<StorageInterface> storage)
{
    if (path == nullptr || !storage.Valid())
    {
        return false;
    }
    uint8_t* data = nullptr;
    uint64_t size = 0;
    // An empty file counts as a failure. The buffer is still this method's to free on this path,
    // and deleting a null pointer does nothing.
    if (!storage->Load(path, &data, &size) || data == nullptr || size == 0)
    {
        delete[] data;
        return false;
    }
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(GetPool()));
    // The archive takes the buffer over; a damaged file still gives the entries before the damage.
    mDamagedFileEntries = archive->DecodeBuffer(data, static_cast<size_t>(size)) ? -1 : archive->GetEntryCount();
    ReadArchive(archive);
    if (mDamagedFileEntries >= 0)
    {
        NoteDamagedFile(GetPool(), path, mDamagedFileEntries, "entries");
    }
    else
    {
        NoteWholeFile(path);
    }
    return true;
}

void Project::ReadArchive(const Handle<Archive>& archive)
{
    const int system = archive->FindChildIDByType(kTypeSYSV, -1);
    // Only a SYSV entry without a parent is taken as the holder of the global variables.
    if (system >= 0 && archive->GetParent(system) < 0)
    {
        mGlobalVariables->Deserialize(archive, system, false);
    }
    // Reading may have changed the global variables, so the identifiers kept in the fields are
    // looked up again, and built-in variables the file doesn't know are created.
    if (archive->FindEntryIndex(kTypeSYSV, 0) >= 0)
    {
        CreateBuiltInVariables();
    }
    if (archive->FindEntryIndex(kTypeVRDB, 0) >= 0)
    {
        mProjectVariables->Deserialize(archive, -1, false);
    }
    if (archive->FindEntryIndex(kTypeLIST, 0) >= 0)
    {
        mProjectLists->Deserialize(archive, -1, Handle<GameObject>());
    }
    Handle<AppRoot> instance = AppRoot::GetInstance(GetPool());
    if (instance.Valid() && instance->GetNetworkSync().Valid())
    {
        instance->GetNetworkSync()->Deserialize(archive, -1);
    }

    // The origin and resize values are stored as read, without the check that SetOriginLocation
    // makes and without calling its handler.
    const int screen = archive->FindEntryIndex(kTypeSCRN, 0);
    archive->ReadValue(screen, mStageWidth, 0);
    archive->ReadValue(screen, mStageHeight, 4);
    archive->ReadValue(screen, mOriginLocation, 8);
    archive->ReadValue(screen, mResizeBehavior, 12);
    std::string text;
    const struct
    {
        int type;
        Handle<StringObject> Project::*member;
    } kTexts[] = {
        {kTypeTITL, &Project::mTitle},
        {kTypeCMPY, &Project::mCompany},
        {kTypeCOPY, &Project::mCopyright},
        {kTypeSTRT, &Project::mStartScenePath},
        {kTypeEPEP, &Project::mEditorPlaytestPeerEndpoint},
    };
    // WriteArchive leaves out empty texts, so an entry may well be missing; the field is then not
    // touched.
    for (const auto& entry : kTexts)
    {
        if (archive->ReadFirstString(entry.type, text))
        {
            SetText(this->*entry.member, text.c_str());
        }
    }
    const int grid = archive->FindEntryIndex(kTypeGRID, 0);
    archive->ReadValue(grid, mRulerUnits, 0);
    archive->ReadValue(grid, mGridUnits, 4);
    archive->ReadFirstFlag(kTypeANTI, mAntiAliasing);
    archive->ReadFirstFlag(kTypeAENA, mUsageStatisticsEnabled);
    archive->ReadFirstFlag(kTypeMCPE, mMCPServerEnabled);
    archive->ReadFirstValue(kTypeMCPP, mMCPServerPort);
    // The project-wide Steam id of older files. It is read in any case, but ReadExportPackages
    // uses it only when the file has no package list.
    uint32_t legacySteamAppID = 0;
    archive->ReadFirstValue(kTypeSTID, legacySteamAppID);

    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetAchievementManager().Valid())
    {
        root->GetAchievementManager()->Deserialize(archive, -1);
    }
    ReadImportSettings(archive);
    ReadClocks(archive);
    ReadVirtualInputs(archive);
    ReadChannels(archive);
    uint32_t cursor = 0;
    if (archive->ReadFirstValue(kTypeNIDX, cursor))
    {
        // The remainder keeps a cursor from the file within the channel range, whatever number was
        // stored.
        mNextChannelCursor = cursor % kChannelCount;
    }
    ReadExportPackages(archive, legacySteamAppID);
}

void Project::ReadImportSettings(const Handle<Archive>& archive)
{
    const int imports = archive->FindEntryIndex(kTypeIMPT, 0);
    if (imports < 0)
    {
        return;
    }
    std::string path;
    for (int i = 0; i < archive->GetChildCount(imports); ++i)
    {
        const int entry = archive->GetChildID(imports, i);
        // An entry without a child has no settings to restore, and asking for child 0 below would
        // find nothing.
        if (archive->GetChildCount(entry) == 0)
        {
            continue;
        }
        const int settingsEntry = archive->GetChildID(entry, 0);
        // The type stored in the entry decides which class is created, so the kind of settings
        // need not be known here.
        Handle<Object> created(TypeMap::CreateByType(archive->GetType(settingsEntry), GetPool()));
        // Only import-settings kinds are taken: any other registered kind under that entry is skipped.
        auto* kind = created.Valid() ? dynamic_cast<AssetImportSettings*>(created.Get()) : nullptr;
        if (kind == nullptr)
        {
            continue;
        }
        Handle<AssetImportSettings> settings(kind);
        // Cleared first, so that a path that can't be read doesn't leave the settings filed under
        // the previous entry's path.
        path.clear();
        archive->ReadString(entry, path);
        settings->Deserialize(archive, settingsEntry);
        SetImportSettingsForFile(path.c_str(), settings);
    }
}

void Project::ReadClocks(const Handle<Archive>& archive)
{
    // Done before looking for the list, so that a file without clocks also ends up with the
    // default one, and so that the file's clocks follow it from index 1 on.
    ResetClocks();
    const int clocks = archive->FindEntryIndex(kTypeTLST, 0);
    if (clocks < 0)
    {
        return;
    }
    Handle<TimeManager> timeManager = GetTimeManagerOf(GetPool());
    std::string name;
    for (int i = 0; i < archive->GetChildCount(clocks); ++i)
    {
        const int entry = archive->GetChildID(clocks, i);
        ClockRecord clock;
        // A clock without a readable identifier can't be addressed, and 0 belongs to the default
        // clock, which is already in the list.
        if (!archive->ReadValue(entry, clock.identifier) || clock.identifier == 0)
        {
            continue;
        }
        // A clock the writer stored without scale runs at normal speed; one without a name stays unnamed.
        ReadChildValue(archive, entry, kTypeTSCL, clock.timeScale);
        if (ReadChildString(archive, entry, kTypeTNAM, name))
        {
            clock.name = StringObject::CreateFromStdString(name, GetPool());
        }
        mClocks.push_back(clock);
        if (timeManager.Valid())
        {
            timeManager->RegisterClock(clock.identifier);
            timeManager->SetTimeScale(clock.identifier, clock.timeScale);
        }
    }
    // Needed a second time: ResetClocks built the names when only the default clock was there.
    RebuildClockNames();
}

void Project::ReadVirtualInputs(const Handle<Archive>& archive)
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    // Virtual buttons and axes live only in the input manager, so without one there is nowhere to
    // put them and they are skipped.
    if (!input.Valid())
    {
        return;
    }
    std::string name;
    const int buttons = archive->FindEntryIndex(kTypeBTTN, 0);
    // The test of the list id is part of the loop condition, so a file without buttons simply runs
    // no round and goes on to the axes.
    for (int i = 0; buttons >= 0 && i < archive->GetChildCount(buttons); ++i)
    {
        const int entry = archive->GetChildID(buttons, i);
        if (archive->GetType(entry) != kTypeBENT)
        {
            continue;
        }
        InputManager::VirtualButton button;
        ReadChildValue(archive, entry, kTypeIDEN, button.mIdentifier);
        ReadChildValue(archive, entry, kTypeINDX, button.mController);
        ReadChildValue(archive, entry, kTypeBTNS, button.mControllerButtons);
        ReadChildValue(archive, entry, kTypeKEYS, button.mKeys);
        ReadChildValue(archive, entry, kTypeMOUS, button.mMouseButtons);
        ReadChildValue(archive, entry, kTypeEXCL, button.mRequireAll);
        name.clear();
        ReadChildString(archive, entry, kTypeBNAM, name);
        button.mName = StringObject::CreateFromStdString(name, GetPool());
        input->RegisterVirtualButton(button);
    }
    const int axes = archive->FindEntryIndex(kTypeAXIS, 0);
    for (int i = 0; axes >= 0 && i < archive->GetChildCount(axes); ++i)
    {
        const int entry = archive->GetChildID(axes, i);
        if (archive->GetType(entry) != kTypeAENT)
        {
            continue;
        }
        InputManager::VirtualAxis axis;
        ReadChildValue(archive, entry, kTypeIDEN, axis.mIdentifier);
        ReadChildValue(archive, entry, kTypeINDX, axis.mController);
        ReadChildValue(archive, entry, kTypeCAXS, axis.mAxes);
        // Read as a single bit to match the flag that WriteArchive stores, unlike the neighbouring
        // values, which are read whole.
        ReadChildBit(archive, entry, kTypeINVT, axis.mInvert);
        name.clear();
        ReadChildString(archive, entry, kTypeANAM, name);
        axis.mName = StringObject::CreateFromStdString(name, GetPool());
        input->RegisterVirtualAxis(axis);
    }
}

void Project::ReadChannels(const Handle<Archive>& archive)
{
    const int channels = archive->FindEntryIndex(kTypeCHAL, 0);
    // WriteArchive leaves out the list when there are no channels; the present ones then stay as
    // they are.
    if (channels < 0)
    {
        return;
    }
    mChannelIDs.clear();
    std::string name;
    for (int i = 0; i < archive->GetChildCount(channels); ++i)
    {
        const int entry = archive->GetChildID(channels, i);
        uint32_t id = 0;
        // Tested before the id is used as an index. Being unsigned, it needs only the upper limit.
        if (archive->GetType(entry) != kTypeCHAE || !ReadChildValue(archive, entry, kTypeCHNI, id) ||
            id >= static_cast<uint32_t>(kChannelCount))
        {
            continue;
        }
        mChannelIDs.push_back(static_cast<int>(id));
        ChannelDefinition& channel = mChannels[id];
        channel.active = true;
        // White is the color of a channel whose entry has none; it must be set before the read,
        // which replaces it when a color is stored.
        channel.color = Color::WHITE;
        ReadChildValue(archive, entry, kTypeCHNC, channel.color);
        name.clear();
        ReadChildString(archive, entry, kTypeCHNN, name);
        SetText(channel.name, name.c_str());
    }
}

void Project::ReadExportPackages(const Handle<Archive>& archive, uint32_t legacySteamAppID)
{
    // The loaded packages replace the present ones, also when the file has no list and the two
    // defaults are made up.
    mExportPackages.clear();
    const int packages = archive->FindEntryIndex(kTypeEPRT, 0);
    if (packages < 0)
    {
        // Files from before per-target packages: one program package with the project's Steam
        // application id, and a web package whose images are kept small.
        ExportPackage windows;
        windows.type = static_cast<uint32_t>(ExportPackageType::Windows);
        windows.steamAppID = legacySteamAppID;
        windows.name = StringObject::CreateFromCString("Windows", GetPool());
        // Made anew on every load of such a file; the identifiers last only once the project is
        // saved with its package list.
        windows.identifier = CreatePersistentIdentifier();
        mExportPackages.push_back(windows);
        ExportPackage web;
        web.type = static_cast<uint32_t>(ExportPackageType::Web);
        // Turns image clamping on, with a largest dimension of 1024.
        web.qualitySettings = ExportQualitySettings{true, kOldLayoutWebImageLimit};
        web.name = StringObject::CreateFromCString("Web", GetPool());
        web.identifier = CreatePersistentIdentifier();
        mExportPackages.push_back(web);
        return;
    }
    std::string text;
    // A missing text becomes an empty string object and not a null handle, so the text getters
    // return "" for it instead of their fallback.
    const auto readText = [&](int entry, int type, Handle<StringObject>& target)
    {
        text.clear();
        ReadChildString(archive, entry, type, text);
        target = StringObject::CreateFromStdString(text, GetPool());
    };
    for (int i = 0; i < archive->GetChildCount(packages); ++i)
    {
        const int entry = archive->GetChildID(packages, i);
        ExportPackage package;
        // The identifier is the value of the package entry. Without one, or with 0, no getter or
        // setter could address the package, so it is dropped.
        if (archive->GetType(entry) != kTypeEPKG || !archive->ReadValue(entry, package.identifier) ||
            package.identifier == 0)
        {
            continue;
        }
        const int typeEntry = archive->FindChildIDByType(kTypeEPTY, entry);
        if (typeEntry >= 0)
        {
            package.type = static_cast<uint32_t>(ExportPackageType::Windows);
            // Windows is set before the read and remains if the value can't be read.
            archive->ReadValue(typeEntry, package.type);
        }
        else
        {
            // Older types are numbered differently: those from web to web service move up by one,
            // and the rest, including a missing type, become Windows.
            uint32_t legacy = LEGACY_EXPORT_TYPE_COMPUTER;
            ReadChildValue(archive, entry, kTypeTYPE, legacy);
            package.type = legacy >= LEGACY_EXPORT_TYPE_WEB && legacy <= LEGACY_EXPORT_TYPE_WEB_SERVICE
                               ? legacy + 1
                               : static_cast<uint32_t>(ExportPackageType::Windows);
        }
        ReadChildValue(archive, entry, kTypeSTID, package.steamAppID);
        ReadChildBit(archive, entry, kTypeCLMP, package.qualitySettings.clampImages);
        ReadChildValue(archive, entry, kTypeIMAX, package.qualitySettings.maxImageDimension);
        readText(entry, kTypeEPNM, package.name);
        readText(entry, kTypeEPAD, package.externalDeploymentAddress);
        ReadChildBit(archive, entry, kTypeEPSG, package.signEnabled);
        readText(entry, kTypeEPSI, package.signingIdentity);
        ReadChildBit(archive, entry, kTypeEPNZ, package.notarizeEnabled);
        readText(entry, kTypeEPNP, package.notarizationProfile);
        // Absent, the target has no first scene of its own (null, not the empty text).
        if (archive->FindChildIDByType(kTypeEPSS, entry) >= 0)
        {
            readText(entry, kTypeEPSS, package.startScenePath);
        }
        mExportPackages.push_back(package);
    }
}
} // namespace Tvr
