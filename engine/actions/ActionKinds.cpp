/*
 * Keeps a constant table with one row per action kind and answers lookups in it. A four-character
 * type identifier is packed into an integer and compared row by row; the row found then supplies
 * the facts from which a kind's settings table is built. Categories are stored in the rows as
 * plain numbers, which index a second array of names. Nothing here changes at run time, so the
 * returned pointers stay valid for the whole program and callers own nothing.
 */
#include "engine/actions/ActionKinds.h"

#include "engine/core/CoreFwd.h"

namespace Tvr
{
namespace
{
using B = BlockingAnswer;

// By category, type identifiers in letter order within each.
constexpr ActionKindRow kRows[kActionKindCount] = {
    {"NTSA", "Tvr::NotesAction", "Notes", "Editor-Only: Holds user written notes.", 0, 1, B::Never},
    {"ANAC", "Tvr::AnimateAction", "Animate", "Animates a target value over time.", 1, 2, B::WaitField},
    {"STAF", "Tvr::SetAnimationFrameAction", "Control Animation Action", "Allows animations to be controlled.", 1, 1,
     B::Never},
    {"NAVA", "Tvr::CreateNavigationPathAction", "Create Navigation Path",
     "Calculates the fastest path to a target within a Navigation Space and creates a Path to it.", 1, 1, B::Never},
    {"FPAC", "Tvr::FollowPathAction", "Follow Path", "Makes a target object follow a specified path.", 1, 2,
     B::WaitField},
    {"ATPH", "Tvr::PhysicsAction", "Physics", "Apply forces and change physics settings.", 1, 1, B::Never},
    {"ATPS", "Tvr::PlaySoundAction", "Play Sound / Music", "Plays a sound effect or music track.", 2, 2, B::WaitField},
    {"VOLM", "Tvr::SetVolumeAction", "Set Volume Action",
     "Sets the volume of sound effects, music, voice, or everything.", 2, 1, B::Never},
    {"ATSM", "Tvr::StopSoundAction", "Stop Sound / Music",
     "Stops background music or sound effects with an optional fade out.", 2, 2, B::WaitField},
    {"FDSC", "Tvr::FadeScreenAction", "Fade Screen", "Fades the screen out, in, or to a color.", 3, 2, B::WaitField},
    {"ATCM", "Tvr::CameraAction", "Move Camera", "Deprecated: Use the Camera component instead.", 3, 2, B::Never},
    {"ATOT", "Tvr::SetObjectTransformAction", "Position, Rotation, Scale",
     "Gets or sets the object's position, rotation, and scale", 3, 1, B::Never},
    {"ATRI", "Tvr::ReplaceImageAction", "Replace Image", "Replaces an image with another image file.", 3, 2,
     B::WaitField},
    {"SLSP", "Tvr::SelectSnapshotAction", "Select Snapshot Action",
     "Causes a new snapshot to be displayed, optionally with animation.", 3, 2, B::WaitField},
    {"ATSL", "Tvr::SetLayerAction", "Set Layer", "Moves an object in front or behind another reference object.", 3, 1,
     B::Never},
    {"ATST", "Tvr::SetTextAction", "Set Text", "Displays text in a text box.", 3, 2, B::WaitField},
    {"CSSA", "Tvr::ScreenShakeAction", "Shake Screen",
     "Causes the screen to shake at the requested frequency and amplitude", 3, 2, B::WaitField},
    {"ATNT", "Tvr::TintAndOpacityAction", "Tint and Opacity", "Gets or sets the object's tint or opacity", 3, 1,
     B::Never},
    {"ATBC", "Tvr::BlockClicksAction", "Block Clicks", "Block or unblock mouse clicks.", 4, 1, B::Never},
    {"ATCK", "Tvr::CheckKeyAction", "Check Key or Button", "Checks to see if a key or virtual button is pressed.", 4, 0,
     B::Always},
    {"DIAL", "Tvr::DialogAction", "Control Dialog", "Control a Dialog Flow component", 4, 1, B::Never},
    {"ACAX", "Tvr::ControllerAxisAction", "Controller Axis", "Reads a virtual axis into a variable", 4, 0, B::Never},
    {"ATPG", "Tvr::PaginateTextAction", "Paginate Text", "Manages multiple pages of text in a text box.", 4, 2,
     B::WaitField},
    {"ATWC", "Tvr::WaitForClickAction", "Wait for Click", "Waits until the user clicks the mouse before continuing.", 4,
     0, B::Always},
    {"STCO", "Tvr::SetCurrentObjectAction", "Assign Object", "Assigns an object to an object channel.", 5, 1, B::Never},
    {"ATCS", "Tvr::ChangeSceneAction", "Change Scene", "Loads a new scene.", 5, 0, B::WaitField},
    {"DBBK", "Tvr::DebugBreakAction", "Debug Break", "Editor-Only: Pauses play execution here.", 5, 0, B::Always},
    {"KILO", "Tvr::DestroyObjectAction", "Destroy Object", "Destroys an object.", 5, 1, B::Never},
    {"STEN", "Tvr::SetEnabledAction", "Enable / Disable Action", "Enables or disables a game object.", 5, 1, B::Never},
    {"SDTG", "Tvr::SendTriggerAction", "Send Trigger", "Sends a trigger message to a target object.", 5, 2,
     B::WaitField},
    {"CLOK", "Tvr::SetClockAction", "Set Clock Action", "Sets the time scale of a clock.", 5, 1, B::Never},
    {"ATSP", "Tvr::SetParentAction", "Set Parent", "Sets the parent of an object to another object.", 5, 1, B::Never},
    {"ATSS", "Tvr::SpawnSnippetAction", "Spawn Snippet", "Spawns a snippet at the given location in the scene.", 5, 0,
     B::Always},
    {"ATWT", "Tvr::WaitAction", "Wait", "Waits for the given number of seconds before continuing.", 5, 0, B::Always},
    {"ATWA", "Tvr::WaitForAnimation", "Wait for Animation",
     "Waits until all non-looping animations on the target complete.", 5, 0, B::Always},
    {"ATWX", "Tvr::WaitForText", "Wait for Text",
     "Waits until the target text box has finished typing out the current page.", 5, 0, B::Always},
    {"ATTR", "Tvr::WaitForTrigger", "Wait for Trigger",
     "Waits until sequences running in trigger events on the target complete.", 5, 0, B::Always},
    {"ATWV", "Tvr::WaitForVariableAction", "Wait for Variable Change",
     "Waits until a variable equals a specific value before continuing.", 5, 0, B::Always},
    {"ATCO", "Tvr::CheckObjectIntersectionAction", "Check If Objects Overlap",
     "Checks if the bounding regions of two objects overlap.", 6, 0, B::Always},
    {"ATCT", "Tvr::CheckTagUnderObjectAction", "Check Tag",
     "Checks an object, or the top most object under it, for a specific tag.", 6, 0, B::Always},
    {"ATRC", "Tvr::RaycastAction", "Raycast",
     "Checks to see if a line can be traced between two objects without hitting something in between.", 6, 0,
     B::Always},
    {"ATSW", "Tvr::CaseStatementAction", "Case Statement", "Checks a variable against several possible values.", 7, 0,
     B::Always},
    {"ATCV", "Tvr::CheckVariableAction", "Check Variable",
     "Compares two variables using the requested comparison method.", 7, 0, B::Always},
    {"ATCC", "Tvr::CountChildrenAction", "Count Children", "Counts the number of children under an object", 7, 1,
     B::Never},
    {"ATML", "Tvr::ManipulateListAction", "Manipulate List", "Changes a list.", 7, 1, B::Never},
    {"ATMV", "Tvr::ManipulateVariablesAction", "Manipulate Values Action",
     "Applies a function to a collection of variables.", 7, 1, B::Never},
    {"ATRP", "Tvr::RepeatAction", "Repeat", "Repeatedly runs an action.", 7, 0, B::Always},
    {"ATRL", "Tvr::RepeatForEachAction", "Repeat For Each",
     "Repeats an action on every element of a list or child of an object.", 7, 0, B::Always},
    {"ATSV", "Tvr::SetVariableAction", "Set Variable Action",
     "Evaluates a mathematical expression and stores the result in a variable.", 7, 1, B::Never},
    {"ATAW", "Tvr::AdjustWindowAction", "Adjust Window", "Changes settings about the game window.", 8, 1, B::Never},
    {"NETA", "Tvr::NetworkAction", "Network", "Hosts, joins, or leaves a multiplayer session.", 8, 2, B::WaitField},
    {"ATOU", "Tvr::OpenURLAction", "Open URL", "Opens a web browser with a specific URL.", 8, 1, B::Never},
    {"QUIT", "Tvr::QuitAction", "Quit", "Quits the game.", 8, 0, B::Always},
    {"SAVE", "Tvr::SaveGameAction", "Save / Restore Game", "Save a game in progress or Restore a saved game.", 8, 2,
     B::WaitField},
    {"ATDB", "Tvr::SetTextDatabaseAction", "Set Text Database", "Sets the current text database.", 8, 1, B::Always},
    {"SVUI", "Tvr::SetupSaveGameUIAction", "Setup Save Game UI", "Manipulate objects based on save game meta data.", 8,
     1, B::Never},
    {"ATHM", "Tvr::SetMouseVisibilityAction", "Show / Hide Cursor", "Hide or show the mouse cursor.", 8, 1, B::Never},
    {"ATSA", "Tvr::ShowAdAction", "Show Ad", "Shows a video ad and runs a reward action, if fully viewed by the user.",
     8, 2, B::OwnRule},
    {"SACH", "Tvr::SyncAchievementsAction", "Sync Achievements", "Validates the progress of all achievements.", 8, 1,
     B::Never},
};

// Indexed by the category number of a row, so the order here must follow the numbers used in
// kRows. The Wait row, for example, holds 5 and therefore belongs to "CONTROL". Inserting a name
// in the middle would silently move the later categories to other names.
constexpr const char* kCategoryNames[kActionCategoryCount] = {
    "NONE", "ANIMATION", "SOUND", "VISUAL", "INTERACTION", "CONTROL", "SENSING", "LOGIC", "PLATFORM",
};

// Packs the identifier with its first character in the highest byte: "QUIT" is 0x51, 0x55, 0x49,
// 0x54 and gives 0x51554954. The result has to agree with MakeTypeID, whose values the action
// kinds pass to ActionFacts; with another byte order no lookup would succeed.
uint32_t TypeOf(const ActionKindRow& row)
{
    // Each character is widened before it is shifted, so the top byte is not shifted into the sign
    // bit of an int. Identifiers must be at least four characters long and plain ASCII: a shorter
    // one could be read past its end, and where char is signed a value above 0x7F would spread
    // ones into the higher bytes.
    return static_cast<uint32_t>(row.type[0]) << 24 | static_cast<uint32_t>(row.type[1]) << 16 |
           static_cast<uint32_t>(row.type[2]) << 8 | static_cast<uint32_t>(row.type[3]);
}

} // namespace

// Points at the first of kActionKindCount rows; the length is not part of the result, so callers
// loop up to that constant. The constant and the table have to change together. Too many rows for
// it do not compile, but a constant that is too large leaves trailing rows whose type is null, and
// TypeOf would read through that pointer.
const ActionKindRow* GetActionKindRows()
{
    return kRows;
}

// A linear scan that packs the identifier of each row again on the way. The first match wins, so
// an identifier used twice would hide the later row. The row's position carries no meaning for the
// lookup, which leaves the table free to be ordered for readers.
const ActionKindRow* FindActionKindRow(uint32_t type)
{
    for (const ActionKindRow& row : kRows)
    {
        if (TypeOf(row) == type)
        {
            return &row;
        }
    }
    // Reached for an unknown type, which is an ordinary result that callers have to test for, as
    // ActionFacts does.
    return nullptr;
}

// Both ends are checked because the number is signed: 8 gives "PLATFORM", while -1 and 9 give null
// instead of reading outside the array.
const char* GetActionCategoryName(int32_t category)
{
    return category >= 0 && category < kActionCategoryCount ? kCategoryNames[category] : nullptr;
}

// Builds the facts from the row found for the type. For 'ATAW' that is the name "Adjust Window",
// its description, blocking mode 1 and category 8. The row's class name and its blocking answer
// are not passed on; code that needs those has to go to the row itself.
SettingKindFacts ActionFacts(int32_t type)
{
    SettingKindFacts facts;
    // Set before the lookup, so the facts carry the requested type even when no row matches and
    // the other members keep their defaults.
    facts.type = type;
    // The cast keeps the bit pattern, so a signed identifier compares equal to the unsigned value
    // from TypeOf.
    if (const ActionKindRow* row = FindActionKindRow(static_cast<uint32_t>(type)))
    {
        facts.name = row->uiName;
        facts.description = row->description;
        // The mode is a column of its own and cannot be derived from the blocking answer: 'ATDB'
        // has mode 1 with Always, whereas 'ATCM' has mode 2 with Never.
        facts.blockingMode = row->blockingMode;
        facts.category = row->category;
    }
    return facts;
}
} // namespace Tvr
