/*
 * Turns a dialog script into a list of blocks and steps through it. ProcessText fetches the
 * asset's text, and ParseScript rebuilds mBlocks and mLabels from it, again whenever the
 * receiver's event arrives. NextBlock moves mCurrentBlock, after which callers read the block's
 * text and action or run its assignments. JumpToLabel and SelectBranchOption do not move it: they
 * leave a target in mPendingBlock, or in mPendingLabel while the script is not ready, and the
 * following NextBlock takes it. Edited blocks set mEdited and return to the asset through
 * ComposeScript in SaveToAsset.
 */
#include "engine/components/DialogFlowComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/components/ComponentArchive.h"
#include "engine/components/LiveObjects.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/DebugManager.h"
#include "engine/core/ExpressionUtils.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Utf8.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/TextMarkup.h"
#include "engine/data/ValueReference.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/ExpressionMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace Tvr
{
namespace
{
// These identifiers name the shown fields and also serve as archive tags: the single library of an
// older record and the two references of a choice slot are found by them. Changing one would leave
// saved entries unread.
constexpr int32_t kFieldLibraries = MakeTypeID("DLIB");
constexpr int32_t kFieldChoiceText = MakeTypeID("OPTX");
constexpr int32_t kFieldChoiceObject = MakeTypeID("OPMR");
constexpr int32_t kTagChoiceSlot = MakeTypeID("DTBE");

constexpr int kMax = DialogFlowComponent::kMaxRepeated;
/* [SECTION] Script text helpers */

bool IsTrimmed(char c)
{
    // The carriage return matters for scripts with CR LF line ends: lines are cut at the line feed
    // alone, so a label arrives as "Start\r" and has to become "Start" to be found.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trimmed(const std::string& text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && IsTrimmed(text[start]))
    {
        ++start;
    }
    while (end > start && IsTrimmed(text[end - 1]))
    {
        --end;
    }
    // Text made up of nothing but such characters leaves start equal to end and gives an empty
    // string. Bytes of multi-byte UTF-8 characters are above 127 and so never match.
    return text.substr(start, end - start);
}

// Cuts the text at every delimiter (each a whole UTF-8 code point); every delimiter is a piece of its own
// and empty pieces are dropped. Byte matching is exact because UTF-8 never starts a code point inside
// another one.
std::vector<std::string> Split(const std::string& text, const std::vector<std::string>& delimiters)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    size_t position = 0;
    while (position < text.size())
    {
        const std::string* found = nullptr;
        for (const std::string& delimiter : delimiters)
        {
            // The first delimiter in the list that matches wins. Near the end of the text compare
            // sees fewer bytes than a longer delimiter has, so a cut-off one does not match.
            if (text.compare(position, delimiter.size(), delimiter) == 0)
            {
                found = &delimiter;
                break;
            }
        }
        if (found == nullptr)
        {
            ++position;
            continue;
        }
        // Nothing is pushed between two neighbouring delimiters: "[[Go]]" cut at brackets gives
        // "[", "[", "Go", "]", "]", five pieces. ParseScript relies on these counts.
        if (position > start)
        {
            pieces.push_back(text.substr(start, position - start));
        }
        pieces.push_back(*found);
        // Moves past the whole delimiter, which is three bytes for the not-equal sign, so that the
        // next piece does not begin inside it.
        position += found->size();
        start = position;
    }
    if (start < text.size())
    {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

bool OnlySpacesAndTabs(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Takes the two pieces that follow the left operand. For "a >= b" they are ">" and "=", giving
// GreaterOrEqual; for "a > b" the second is already the operand " b", giving Greater. A lone "="
// ends at Equal.
int32_t ComparisonOf(const std::string& first, const std::string& second)
{
    if (first == "!" && second == "=")
    {
        return DialogFlowComponent::NotEqual;
    }
    if (first == "\xE2\x89\xA0")
    {
        return DialogFlowComponent::NotEqual;
    }
    if (first == ">")
    {
        return second == "=" ? DialogFlowComponent::GreaterOrEqual : DialogFlowComponent::Greater;
    }
    if (first == "<")
    {
        return second == "=" ? DialogFlowComponent::LessOrEqual : DialogFlowComponent::Less;
    }
    return DialogFlowComponent::Equal;
}

Handle<StringObject> MakeString(const std::string& text, int pool)
{
    return StringObject::CreateFromStdString(text, pool);
}

// The block the parser is building.
struct PendingBlock
{
    // The flags tell an empty name from none at all: "[ ]" is an action whose name is empty, and
    // it still opens a block.
    bool hasAction = false;
    std::string action;
    bool hasLabel = false;
    std::string label;
    std::string text;
    std::vector<DialogFlowComponent::VariableAssignment> assignments;
    std::vector<DialogFlowComponent::BranchOption> options;
    std::vector<DialogFlowComponent::AutoLink> links;
};

Handle<TextDatabase> CurrentTextDatabase(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<TextDatabaseManager> manager =
        root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    return manager.Valid() ? manager->GetCurrentTextDatabase() : Handle<TextDatabase>();
}

// The text keys a text refers to (<ref Key>, <ref=Key>, <ref "Two Words">): only plain names, not the
// "text:" or variable forms an addressable string resolves at run time.
std::vector<std::string> ReferencedKeys(const std::string& text)
{
    std::vector<std::string> keys;
    if (text.find('<') == std::string::npos)
    {
        return keys;
    }
    const std::vector<uint32_t> decoded = Utf8DecodeAll(text.c_str(), text.size());
    TextMarkup::CodePoints codes(decoded.begin(), decoded.end());
    TextMarkup::TokenList words;
    for (int i = 0; i < static_cast<int>(codes.size()); ++i)
    {
        if (codes[static_cast<size_t>(i)] != '<')
        {
            continue;
        }
        const int close = TextMarkup::ParseCommand(codes, i, words, TextMarkup::kMaxCommandTokens);
        // A '<' that starts no reference is ordinary text or another command. The scan then goes
        // on at the next code point rather than behind the command, so a reference further inside
        // is still found.
        if (close < 0 || words.size() < 2 || words[0].size() != 3 ||
            !TextMarkup::MatchCommand(words[0], TextMarkup::REFERENCE_COMMAND, 0))
        {
            continue;
        }
        std::string key;
        for (const int32_t c : words[1])
        {
            Utf8Append(key, static_cast<uint32_t>(c));
        }
        // "<ref Greeting>" yields the key "Greeting", while a word with a colon, such as
        // "text:Intro", is resolved at run time and cannot be checked here.
        if (!key.empty() && key.find(':') == std::string::npos)
        {
            keys.push_back(std::move(key));
        }
        // Continues at the closing position, so the words of a command already taken are not
        // scanned again.
        i = close;
    }
    return keys;
}

// Whether the database or one down its fallback chain holds the key.
bool KeyInChain(Handle<TextDatabase> database, const char* key)
{
    // The depth limit ends the walk when databases name each other as fallback in a circle;
    // without it a key that none of them holds would loop for ever.
    for (int depth = 0; database.Valid() && depth < 64; ++depth)
    {
        if (database->Exists(key))
        {
            return true;
        }
        database = database->GetFallback();
    }
    return false;
}

std::string ObjectNameOf(const Handle<GameObject>& object)
{
    return object.Valid() && object->GetName().Valid() ? object->GetName()->CString() : "(none)";
}

int64_t ObjectIdentifierOf(const Handle<GameObjectReference>& reference, int pool)
{
    return reference.Valid() ? GetObjectIDFromReference(reference, pool) : -1;
}

// A slot's reference written back from its field: as shown, it keeps its value (an unset one stays unset).
void StoreObjectIdentifier(Handle<GameObjectReference>& reference, int64_t identifier, int pool)
{
    if (!reference.Valid())
    {
        if (identifier == kNoObjectID)
        {
            return;
        }
        reference = GameObjectReference::CreateMonitoredReference(0, pool);
    }
    ApplyShownObjectID(reference, identifier);
}

Handle<GameObjectReference> ReferenceFromValue(uint64_t value, int pool)
{
    // Zero stands for no reference and gives an empty handle, so a slot saved with 0 comes back
    // the same as one saved without that child.
    return value != 0 ? GameObjectReference::CreateMonitoredReference(value, pool) : Handle<GameObjectReference>();
}

uint64_t ReadU64(const Archive& archive, int entry)
{
    uint64_t value = 0;
    // The entry is tested first because a child lookup can come back negative; a missing or
    // unreadable value counts as 0.
    if (entry < 0 || !archive.ReadValue(entry, value))
    {
        return 0;
    }
    return value;
}
} // namespace

/* [SECTION] Receiver */

uint64_t DialogFlowComponent::TextChangedEventReceiver::GetEventIdentifier() const
{
    // The identifier follows whatever asset the receiver holds at the moment, which is why
    // FollowDialogText is careful about when it swaps the asset.
    return asset.Valid() ? asset->GetUniqueID() : 0;
}

void DialogFlowComponent::TextChangedEventReceiver::ReceiveEvent(Handle<Event>)
{
    // Found under the tracker's lock and parsed outside it: parsing creates string objects.
    const Handle<DialogFlowComponent> target = FindLiveObject<DialogFlowComponent>(component);
    if (target.Valid())
    {
        target->ProcessText();
    }
}

/* [SECTION] Settings */

const SettingTable<DialogFlowComponent>& DialogFlowComponent::Settings()
{
    using Kind = DialogFlowComponent;
    using Row = SettingRow<Kind>;
    static constexpr auto kScriptPath = [](const Kind& kind) -> const char*
    { return kind.mDialogText.Valid() ? kind.mDialogText->GetPath() : ""; };
    static constexpr auto kLoadScript = [](Kind& kind, const char* path, const SettingIO& io)
    {
        const Handle<TextAsset> asset =
            path[0] != '\0' ? AssetDatabase::LoadForPool<TextAsset>(path, false, io.pool) : Handle<TextAsset>();
        if (asset.Valid())
        {
            kind.SetDialogText(asset);
        }
    };
    static constexpr auto kEditScript = [](Kind& kind, const char* path, int pool)
    {
        if (path == nullptr || path[0] == '\0')
        {
            return;
        }
        const Handle<TextAsset> asset = AssetDatabase::LoadForPool<TextAsset>(path, true, pool);
        if (asset.Valid() && !asset.Equal(kind.mDialogText))
        {
            kind.mDialogText = asset;
            kind.ProcessText();
        }
        // Called even when the script is unchanged: it returns at once if the receiver already
        // follows this asset, and otherwise makes up for a subscription not yet made.
        kind.FollowDialogText();
    };
    static const Row rows[] = {
        // The script's path, or "none"; a missing, empty or "none" entry and an empty edit keep the script.
        AssetPathSetting<kScriptPath, kLoadScript, kEditScript>("DTXT")
            .Shown("Dialog text", FieldType::AssetReference)
            .WrittenAt(2),
        Setting<&Kind::mTargetTextBox>("DBOX").Shown("Target text box", FieldType::ObjectReference).WrittenAt(0),
        // Written last, only when there is a library. A record without the list is the older form, whose single
        // library sits under the component entry: it reads as one library, unset when that entry is missing too.
        ReferenceListSetting<&Kind::mActionLibraries, kFieldLibraries>("DLBL")
            .ShownAs(kFieldLibraries, "Action libraries", FieldType::ObjectReference)
            .ArraySize(kMax)
            .Flags(kSettingSkipDefault)
            .WrittenAt(4)
            .Reads(
                [](Kind& kind, const Row& self, const SettingIO& io, int index)
                {
                    if (index >= 0)
                    {
                        // Reads has replaced the row's own reader, so the standard one is taken
                        // from a row built afresh with the same tag.
                        ReferenceListSetting<&Kind::mActionLibraries, kFieldLibraries>(self.tag).read(kind, self, io,
                                                                                                      index);
                        return;
                    }
                    // The list is emptied before the single library is added, so reading a record
                    // twice does not collect libraries.
                    kind.mActionLibraries.clear();
                    uint64_t value = 0;
                    io.archive->ReadValue(io.archive->FindChildIDByType(kFieldLibraries, io.entry), value);
                    kind.mActionLibraries.push_back(GameObjectReference::CreateMonitoredReference(value, io.pool));
                }),
        Setting<&Kind::mClickToContinue>("CTCO").Shown("CTC Object", FieldType::ObjectReference).WrittenAt(1),
        CustomSetting<Kind>(0).ShownAs("INFO", "Length", FieldType::Label).Shows(ShowText<&Kind::mInfoText>),
        // The choice slots: a list entry with the count, one element a slot holding the references that are set.
        // A record without the list has no slots. Both fields of the slots are shown and edited by the next row.
        CustomSetting<Kind>("DTBO")
            .ShownAs(kFieldChoiceText, "Choice Text", FieldType::ObjectReference)
            .ArraySize(kMax)
            .WrittenAt(3)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                {
                    // Without slots no list entry is written, which the reader below takes as an
                    // empty list.
                    if (kind.mChoiceObjects.empty())
                    {
                        return -1;
                    }
                    Archive& a = *io.archive;
                    const int slots = a.AddValue(tag, parent, static_cast<uint32_t>(kind.mChoiceObjects.size()));
                    for (const BranchOptionObject& slot : kind.mChoiceObjects)
                    {
                        const int element = a.AddValue(kTagChoiceSlot, slots, uint8_t{0});
                        // The child is left out for an unset reference, while the element itself
                        // is still written. The slot therefore keeps its place, and texts and
                        // choice objects stay paired by index.
                        if (slot.textObject.Valid())
                        {
                            a.AddValue(kFieldChoiceText, element, slot.textObject->GetValue());
                        }
                        if (slot.choiceObject.Valid())
                        {
                            a.AddValue(kFieldChoiceObject, element, slot.choiceObject->GetValue());
                        }
                    }
                    return slots;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    const Archive& a = *io.archive;
                    kind.mChoiceObjects.clear();
                    // Runs over the children that are really there and not over the count stored
                    // in the list entry. A missing list has index -1, which ends the loop before
                    // the child count is asked.
                    for (int i = 0; index >= 0 && i < a.GetChildCount(index); ++i)
                    {
                        const int element = a.GetChildID(index, i);
                        BranchOptionObject slot;
                        slot.textObject =
                            ReferenceFromValue(ReadU64(a, FindComponentChild(a, element, kFieldChoiceText)), io.pool);
                        slot.choiceObject =
                            ReferenceFromValue(ReadU64(a, FindComponentChild(a, element, kFieldChoiceObject)), io.pool);
                        kind.mChoiceObjects.push_back(slot);
                    }
                }),
        CustomSetting<Kind>(0)
            .ShownAs(kFieldChoiceObject, "Choice Object", FieldType::ObjectReference)
            .ArraySize(kMax)
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& objects, int pool)
                {
                    // The texts belong to the field directly before this one. The row above must
                    // therefore stay immediately ahead of this row, with no field between them, or
                    // this would write into an unrelated field.
                    FieldInstance* texts = &objects - 1;
                    if (texts->value.entries == nullptr || objects.value.entries == nullptr)
                    {
                        return;
                    }
                    // Bounded by both arrays as well as by the slots, since one index writes to
                    // both: 5 slots with capacities of 8 and 4 show 4 entries.
                    const int count = std::min({static_cast<int>(kind.mChoiceObjects.size()), texts->entryCapacity,
                                                objects.entryCapacity, kMax});
                    texts->entryCount = count;
                    objects.entryCount = count;
                    for (int i = 0; i < count; ++i)
                    {
                        const BranchOptionObject& slot = kind.mChoiceObjects[static_cast<size_t>(i)];
                        texts->value.entries[i].value.objectID = ObjectIdentifierOf(slot.textObject, pool);
                        objects.value.entries[i].value.objectID = ObjectIdentifierOf(slot.choiceObject, pool);
                    }
                })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& objects, int pool)
                {
                    const FieldInstance* texts = &objects - 1;
                    // An edit of either field applies both, because the two arrays together
                    // describe one list of slots.
                    if (!texts->modified && !objects.modified)
                    {
                        return;
                    }
                    // Never past the entries either array holds, whatever counts the edit claims.
                    const int count =
                        texts->value.entries != nullptr ? std::clamp(texts->entryCount, 0, texts->entryCapacity) : 0;
                    // The text array alone decides how long the list is. With 2 slots and 3 text
                    // entries a third slot is appended, its text reference made from 0 and its
                    // choice object unset, before the shown identifier is stored in it.
                    for (int i = 0; i < count; ++i)
                    {
                        if (static_cast<size_t>(i) >= kind.mChoiceObjects.size())
                        {
                            kind.mChoiceObjects.push_back({GameObjectReference::CreateMonitoredReference(0, pool), {}});
                        }
                        StoreObjectIdentifier(kind.mChoiceObjects[static_cast<size_t>(i)].textObject,
                                              texts->value.entries[i].value.objectID, pool);
                    }
                    const int choiceCount =
                        objects.value.entries != nullptr ? std::clamp(objects.entryCount, 0, objects.entryCapacity) : 0;
                    // Choice objects fill slots that exist and add none: entries beyond the list
                    // are ignored.
                    for (int i = 0; i < choiceCount && static_cast<size_t>(i) < kind.mChoiceObjects.size(); ++i)
                    {
                        StoreObjectIdentifier(kind.mChoiceObjects[static_cast<size_t>(i)].choiceObject,
                                              objects.value.entries[i].value.objectID, pool);
                    }
                    // Cuts the list when text entries were removed: 3 slots and a count of 1 leave
                    // 1. It comes last, so a choice object stored in a slot that goes away simply
                    // disappears with it.
                    kind.mChoiceObjects.resize(std::min(kind.mChoiceObjects.size(), static_cast<size_t>(count)));
                }),
    };
    static const SettingTable<Kind> table(
        ComponentFacts(MakeTypeID("DGFL"), "Dialog Flow",
                       "Runs a branching dialog that the author writes as a dialog script file."),
        rows);
    return table;
}

void DialogFlowComponent::Init()
{
    // The base class resets the settings and makes the field array, so it has to run before the
    // running state and the receiver are set up here.
    ComponentKind::Init();
    const int pool = GetPool();
    mCurrentBlock = -1;
    mPendingBlock = -1;
    mPendingLabel.Clear();
    mRunning = 0;
    mReceiver = Handle<TextChangedEventReceiver>(ObjectTracker::CreateObject<TextChangedEventReceiver>(pool));
    // The receiver holds the component's identifier and not a handle. It therefore does not keep
    // the component alive, and an event that comes after the component is gone finds no target.
    mReceiver->component = GetUniqueID();
    mInfoText = StringObject::CreateFromCString("", pool);
}

/* [SECTION] Script */

void DialogFlowComponent::SetDialogText(const Handle<TextAsset>& asset)
{
    mDialogText = asset;
    // A script that is not loaded yet is left unparsed here; the receiver subscribed below calls
    // ProcessText when the asset's event arrives.
    if (asset.Valid() && asset->Loaded())
    {
        ProcessText();
    }
    FollowDialogText();
}

void DialogFlowComponent::FollowDialogText()
{
    // Before Init there is no receiver, and one that already follows this script needs no second
    // subscription.
    if (!mReceiver.Valid() || mReceiver->asset.Equal(mDialogText))
    {
        return;
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<EventManager> events = root.Valid() ? root->GetEventManager() : Handle<EventManager>();
    const Handle<EventManager::EventReceiver> receiver(mReceiver.Get());
    if (events.Valid())
    {
        // The receiver's event identifier is taken from its asset, so it has to leave the manager
        // while it still holds the old one. Setting the new asset first would change the
        // identifier under the existing subscription.
        events->Unsubscribe(receiver);
    }
    mReceiver->asset = mDialogText;
    mReceiver->component = GetUniqueID();
    if (events.Valid() && mDialogText.Valid())
    {
        events->Subscribe(receiver);
    }
}

void DialogFlowComponent::AddUniqueCharacters(const char* text) const
{
    const Handle<TextDatabase> database = CurrentTextDatabase(GetPool());
    if (database.Valid() && text != nullptr && text[0] != '\0')
    {
        database->AddUniqueCharacters(text);
    }
}

void DialogFlowComponent::ProcessText()
{
    // Without a script, empty text goes through the same path, and the parser then leaves both the
    // block list and the labels empty.
    const Handle<StringObject> text = mDialogText.Valid() ? mDialogText->GetText() : Handle<StringObject>();
    const std::string script =
        text.Valid() ? std::string(text->CString(), static_cast<size_t>(text->Length())) : std::string();
    // Whole text gives its own size as the position; any smaller value is the offset of the first
    // bad byte.
    const size_t damage = FirstByteNotText(script.data(), script.size());
    const Handle<AssetDatabase> assets = AssetDatabase::ForPool(GetPool());
    const std::string file =
        text.Valid() && assets.Valid() ? assets->ConvertToAbsolutePath(mDialogText->GetPath()) : std::string();
    if (damage != script.size())
    {
        // Read all the same (the blocks around it may be what the author wants), but said.
        TVR_REPORT_FILE_PROBLEM("Dialog script %s is damaged: byte %zu is not part of UTF-8 text.",
                                mDialogText->GetPath(), damage);
        // Kept on the list of damaged files, once for every component that reads the script: a block edit
        // writes the composed script over it only with the author's word. Only a write takes it off the list:
        // the blocks parsed again after an edit may read whole while the file is still damaged.
        const std::string description =
            file + " is damaged: byte " + std::to_string(damage) + " is not part of UTF-8 text";
        // Compared with the description already on the list, so further components reading the
        // same damage add nothing, while damage at another byte is noted again.
        if (!file.empty() && GetDamagedFileDescription(file.c_str()) != description)
        {
            NoteDamagedFile(GetPool(), file.c_str(), description);
        }
    }
    std::vector<ScriptProblem> problems;
    ParseScript(script, &problems);
    // A script cut short or mistyped stalls the dialog where it goes wrong: each problem is said once for the
    // file, however many components read it and however often the scene is entered.
    static std::set<std::string> sSaid;
    constexpr size_t kMaxSaid = 4096;
    const char* path = mDialogText.Valid() ? mDialogText->GetPath() : "";
    for (const ScriptProblem& problem : problems)
    {
        std::string key = std::string(path) + '\n' + std::to_string(problem.line) + '\n' + problem.what;
        // The key joins path, line and message, so the same mistake on two lines is reported
        // twice. The size is tested before the insertion: once the set holds 4096 entries it stops
        // growing, and further problems go to the debug log queue instead.
        if (sSaid.size() < kMaxSaid && sSaid.insert(std::move(key)).second)
        {
            TVR_REPORT_FILE_PROBLEM("Dialog script %s, line %d: %s", path, problem.line, problem.what.c_str());
        }
        else
        {
            // Not again on standard error, but in each debug log once (a play's log is new).
            const std::string line = "Dialog script " + std::string(path) + ", line " +
                                     std::to_string(problem.line) + ": " + problem.what;
            QueueAuthoringProblem(line.c_str());
        }
    }
}

// Reads the script line by line into one pending block, which is closed whenever a header or an
// action opens the next. Bracket lines add choices, links or assignments to the pending block, and
// what fits no form stays as its text. The members are replaced at the very end, so the old blocks
// stand until the new list is complete. With problems null the checks are skipped and the blocks
// come out the same.
void DialogFlowComponent::ParseScript(const std::string& script, std::vector<ScriptProblem>* problems)
{
    const int pool = GetPool();
    std::vector<DialogBlock> blocks;
    std::map<std::string, int32_t, LabelOrder> labels;
    PendingBlock building;
    // The line of the piece being read, and the nodes and text keys the script names, by line.
    int32_t line = 1;
    std::vector<std::pair<int32_t, std::string>> jumps;
    std::vector<std::pair<int32_t, std::string>> keys;
    // Reads the line counter at the time of the call, so it has to be called before the line feed
    // that follows the text is counted.
    const auto noteKeys = [&](const std::string& text)
    {
        if (problems != nullptr)
        {
            for (std::string& key : ReferencedKeys(text))
            {
                keys.emplace_back(line, std::move(key));
            }
        }
    };

    const auto finish = [&](bool endsFlow)
    {
        // A block with nothing to show, run or jump to is dropped, together with any links it has.
        if (!building.hasAction && !building.hasLabel && building.text.empty() && building.assignments.empty() &&
            building.options.empty())
        {
            return;
        }
        DialogBlock block;
        if (building.hasAction)
        {
            block.actionName = MakeString(building.action, pool);
        }
        if (building.hasLabel)
        {
            block.label = MakeString(building.label, pool);
        }
        const std::string trimmed = Trimmed(building.text);
        block.text = MakeString(trimmed, pool);
        AddUniqueCharacters(trimmed.c_str());
        block.assignments = building.assignments;
        block.options = building.options;
        // NextBlock looks at this flag when no link was taken: set, the dialog stops after the
        // block, otherwise it runs on into the next one.
        block.endsFlow = endsFlow;
        block.links = building.links;
        blocks.push_back(block);
        if (building.hasLabel)
        {
            // Assignment and not insertion: when two sections carry the same label, jumps reach
            // the later one.
            labels[building.label] = static_cast<int32_t>(blocks.size() - 1);
        }
    };

    static const std::vector<std::string> kLineFeed = {"\n"};
    static const std::vector<std::string> kBrackets = {"[", "]"};
    static const std::vector<std::string> kBar = {"|"};
    static const std::vector<std::string> kComparisons = {"=", "<", ">", "!", "\xE2\x89\xA0"};
    static const std::vector<std::string> kEquals = {"="};

    for (const std::string& piece : Split(script, kLineFeed))
    {
        if (piece == "\n")
        {
            // Line feeds arrive as pieces of their own and go into the text even after a bracket
            // line. "Hello", "[gold = 5]" and "World" on three lines leave "Hello", an empty line
            // and "World"; the outer ones are trimmed when the block is finished.
            building.text += piece;
            ++line;
            continue;
        }
        // A section header: "::" anywhere; the label runs to the first '[' or '{' after it.
        const size_t header = piece.find("::");
        if (header != std::string::npos)
        {
            // What stands before the "::" is dropped. ":: Start [intro]" is cut at the bracket to
            // " Start " and then trimmed to "Start".
            std::string label = piece.substr(header + 2);
            const size_t cut = label.find_first_of("[{");
            if (cut != std::string::npos)
            {
                label.resize(cut);
            }
            // A section does not run into the one below it: the block ahead of a header ends the
            // dialog unless one of its links leads on.
            finish(true);
            building = PendingBlock();
            building.hasLabel = true;
            building.label = Trimmed(label);
            continue;
        }

        const std::vector<std::string> parts = Split(piece, kBrackets);
        const size_t n = parts.size();
        // A line counts as a bracket line when it begins with '[' or has nothing but spaces and
        // tabs before it. "Take [this] now" stays text.
        int start = -1;
        if (n > 0 && parts[0] == "[")
        {
            start = 0;
        }
        else if (n > 1 && OnlySpacesAndTabs(parts[0]) && parts[1] == "[")
        {
            start = 1;
        }
        const size_t s = static_cast<size_t>(start);
        // Tests start before anything uses s: for a plain text line start is -1 and s wraps to the
        // largest size_t.
        if (start >= 0 && problems != nullptr)
        {
            // A bracket opened and never closed: a file cut short inside a link, or a lost ']'.
            const size_t open = piece.find('[');
            // An opening "[[" has to be closed by "]]", so a link that ends in one bracket is
            // reported too. The check reports and changes nothing about how the line is read
            // below.
            const bool doubled = open + 1 < piece.size() && piece[open + 1] == '[';
            if (piece.find(doubled ? "]]" : "]", open) == std::string::npos)
            {
                problems->push_back({line, std::string(doubled ? "the link \"" : "the bracket \"") + Trimmed(piece) +
                                               "\" is not closed with \"" + (doubled ? "]]" : "]") + "\""});
            }
        }
        if (start >= 0 && n >= s + 3)
        {
            // A choice needs five pieces: "[[Go|Cave]]" gives "[", "[", "Go|Cave", "]", "]". It is
            // handled before the single-bracket forms, whose content would otherwise be the second
            // "[".
            if (parts[s + 1] == "[" && n >= s + 5)
            {
                const std::vector<std::string> option = Split(parts[s + 2], kBar);
                if (option.size() == 3 && option[1] == "|" && option[0] != "|" && option[2] != "|")
                {
                    // The script names the text first and the target second, while the option
                    // takes its label first: "[[Go|Cave]]" gives the label "Cave" and the text
                    // "Go".
                    building.options.push_back(
                        {MakeString(Trimmed(option[2]), pool), MakeString(Trimmed(option[0]), pool)});
                    AddUniqueCharacters(Trimmed(option[0]).c_str());
                    jumps.emplace_back(line, Trimmed(option[2]));
                    noteKeys(option[0]);
                    continue;
                }
                // Without a bar the same words are shown and jumped to: "[[Cave]]" has both the
                // text and the label "Cave".
                if (option.size() == 1 && option[0] != "|")
                {
                    const std::string both = Trimmed(option[0]);
                    building.options.push_back({MakeString(both, pool), MakeString(both, pool)});
                    AddUniqueCharacters(both.c_str());
                    jumps.emplace_back(line, both);
                    continue;
                }
                // Other shapes, such as two bars or a missing side, stay visible as text instead
                // of being lost.
                building.text += piece;
                continue;
            }
            const std::string content = Trimmed(parts[s + 1]);
            const size_t arrow = content.find("->");
            // Links are looked for before assignments because a condition may hold an equals sign:
            // "[gold = 5 -> Shop]" would otherwise be taken for an assignment to gold.
            if (arrow != std::string::npos)
            {
                AutoLink link;
                const std::string target = Trimmed(content.substr(arrow + 2));
                // An arrow at the very start leaves both operands unset, which EvaluateCondition
                // accepts as a condition that holds.
                if (arrow > 0)
                {
                    const std::vector<std::string> condition = Split(content.substr(0, arrow), kComparisons);
                    // Three pieces are the least that hold two operands and an operator. "gold >=
                    // 5 " splits into "gold ", ">", "=" and " 5 ", so the operands are the outer
                    // pieces and the operator is read from the second and third.
                    if (condition.size() >= 3)
                    {
                        link.condition.left = MakeString(condition.front(), pool);
                        link.condition.right = MakeString(condition.back(), pool);
                        link.condition.comparison = ComparisonOf(condition[1], condition[2]);
                    }
                }
                // An arrow without a target cannot be followed, so the line is kept as text and
                // the link built so far is dropped.
                if (target.empty())
                {
                    building.text += piece;
                    continue;
                }
                link.label = MakeString(target, pool);
                building.links.push_back(link);
                jumps.emplace_back(line, target);
                continue;
            }
            if (content.find('=') != std::string::npos)
            {
                const std::vector<std::string> assignment = Split(content, kEquals);
                // Exactly one equals sign with something on both sides: "gold = 5" gives the name
                // "gold" and the expression "5", while "a == b" has four pieces and stays text.
                if (assignment.size() == 3 && assignment[1] == "=" && assignment[0] != "=" && assignment[2] != "=")
                {
                    building.assignments.push_back(
                        {MakeString(Trimmed(assignment[0]), pool), MakeString(Trimmed(assignment[2]), pool)});
                }
                else
                {
                    building.text += piece;
                }
                continue;
            }
            // Any other bracket content is an action name and opens a new block. The block before
            // it flows on into this one unless it offers choices; then the dialog ends there if no
            // choice has set a pending block.
            finish(!building.options.empty());
            building = PendingBlock();
            building.hasAction = true;
            building.action = content;
            continue;
        }
        building.text += piece;
        noteKeys(piece);
    }
    if (building.hasAction || building.hasLabel)
    {
        finish(!building.options.empty());
    }

    if (problems != nullptr)
    {
        // Checked after the whole script is read, since a choice may name a section further down.
        for (const auto& [at, target] : jumps)
        {
            if (labels.find(target) == labels.end())
            {
                problems->push_back({at, "the node \"" + target + "\" does not exist"});
            }
        }
        // Keys are asked of a database that holds some: one not read yet (or a project without texts) would
        // make every reference look missing.
        const Handle<TextDatabase> database = CurrentTextDatabase(pool);
        const bool read = database.Valid() && !database->GetKeyList().empty();
        for (const auto& [at, key] : keys)
        {
            if (read && !KeyInChain(database, key.c_str()))
            {
                problems->push_back({at, "the text key \"" + key + "\" does not exist"});
            }
        }
        // Problems were collected by kind, with brackets first, then targets, then keys. The
        // stable sort puts them in line order and keeps that sequence within a line.
        std::stable_sort(problems->begin(), problems->end(),
                         [](const ScriptProblem& a, const ScriptProblem& b) { return a.line < b.line; });
    }

    // The previous blocks move into the local lists and are released on return.
    mBlocks.swap(blocks);
    mLabels.swap(labels);
    if (!mInfoText.Valid())
    {
        mInfoText = StringObject::CreateFromCString("", pool);
    }
    mInfoText->Format("%d blocks", static_cast<int>(mBlocks.size()));
    // The blocks now come from the script again, so edits made to the old ones are gone and there
    // is nothing left to save.
    mEdited = 0;
    if (mPendingLabel.Valid())
    {
        // The label is taken out of the member before the jump, because JumpToLabel stores it
        // there again if the script still is not ready. Clearing it afterwards would lose that
        // request.
        const Handle<StringObject> label = mPendingLabel;
        mPendingLabel.Clear();
        JumpToLabel(label->CString());
    }
}

int32_t DialogFlowComponent::AddBlock(const char* actionName, const char* label, const char* text)
{
    const int pool = GetPool();
    DialogBlock block;
    // A null name leaves the handle unset, which means no action, whereas an empty string counts
    // as an action with an empty name. The label works the same way, but a null text becomes an
    // empty one.
    if (actionName != nullptr)
    {
        block.actionName = StringObject::CreateFromCString(actionName, pool);
    }
    if (label != nullptr)
    {
        block.label = StringObject::CreateFromCString(label, pool);
    }
    block.text = StringObject::CreateFromCString(text != nullptr ? text : "", pool);
    mBlocks.push_back(block);
    return static_cast<int32_t>(mBlocks.size() - 1);
}

bool DialogFlowComponent::RemoveLastBlock()
{
    if (mBlocks.empty())
    {
        return false;
    }
    const int32_t last = static_cast<int32_t>(mBlocks.size() - 1);
    mBlocks.pop_back();
    // An index at the removed block would point past the end: with 4 blocks the last is 3, and a
    // current or pending 3 goes back to -1.
    if (mCurrentBlock >= last)
    {
        mCurrentBlock = -1;
    }
    if (mPendingBlock >= last)
    {
        mPendingBlock = -1;
    }
    return true;
}

// Shared by the setters through a pointer to member. An index outside the list changes nothing and
// gives false; a string that was unset is created first, and null text is stored as empty.
bool DialogFlowComponent::SetBlockString(int32_t index, Handle<StringObject> DialogBlock::*member, const char* text)
{
    if (index < 0 || static_cast<size_t>(index) >= mBlocks.size())
    {
        return false;
    }
    Handle<StringObject>& string = mBlocks[static_cast<size_t>(index)].*member;
    if (!string.Valid())
    {
        string = StringObject::CreateFromCString("", GetPool());
    }
    string->Set(text != nullptr ? text : "");
    mEdited = 1;
    return true;
}

void DialogFlowComponent::SetBlockText(int32_t index, const char* text)
{
    // Characters are registered after a successful change, so a rejected index adds none to the
    // text database.
    if (SetBlockString(index, &DialogBlock::text, text))
    {
        AddUniqueCharacters(text);
    }
}

void DialogFlowComponent::SetBlockActionName(int32_t index, const char* name)
{
    SetBlockString(index, &DialogBlock::actionName, name);
}

// Writes the blocks in the forms ParseScript reads. The parts of a block come out by kind,
// assignments before the text and choices and links after it, wherever they stood in the script.
std::string DialogFlowComponent::ComposeScript() const
{
    // Indexed by the stored comparison code, so the order has to follow the values of the
    // comparison constants. A condition written with "!=" comes out with the single not-equal
    // sign, which ComparisonOf reads the same way.
    static constexpr const char* kComparisonTexts[] = {"=", "\xE2\x89\xA0", ">", "<", ">=", "<="};
    std::string script;
    // Appended piece by piece: g++ 12 warns wrongly about "[" + text at high optimisation.
    const auto add = [&script](const Handle<StringObject>& value)
    {
        if (value.Valid())
        {
            script.append(value->CString(), static_cast<size_t>(value->Length()));
        }
    };
    for (const DialogBlock& block : mBlocks)
    {
        // A block begins at its label or its action; only the first block may have neither.
        if (block.label.Valid())
        {
            script.append(":: ");
            add(block.label);
            script.append("\n");
        }
        else if (block.actionName.Valid())
        {
            script.append("[");
            add(block.actionName);
            script.append("]\n");
        }
        for (const VariableAssignment& assignment : block.assignments)
        {
            script.append("[");
            add(assignment.name);
            script.append(" = ");
            add(assignment.expression);
            script.append("]\n");
        }
        if (block.text.Valid() && block.text->Length() > 0)
        {
            add(block.text);
            script.append("\n");
        }
        for (const BranchOption& option : block.options)
        {
            script.append("[[");
            add(option.text);
            script.append("|");
            add(option.label);
            script.append("]]\n");
        }
        for (const AutoLink& link : block.links)
        {
            script.append("[");
            // A link without both operands is written as a bare arrow, which reads back as
            // unconditional. Operands keep their spaces from parsing, so "[a > b -> X]" comes out
            // unchanged.
            if (link.condition.left.Valid() && link.condition.right.Valid())
            {
                const int32_t code = link.condition.comparison;
                add(link.condition.left);
                script.append(code >= 0 && code < 6 ? kComparisonTexts[code] : "=");
                add(link.condition.right);
            }
            script.append("-> ");
            add(link.label);
            script.append("]\n");
        }
    }
    return script;
}

bool DialogFlowComponent::SaveToAsset()
{
    // False also covers the cases with nothing to do: no edit since the last parse or save, no
    // script, or one not loaded, whose text must not be replaced by the blocks held here.
    if (mEdited == 0 || !mDialogText.Valid() || !mDialogText->Loaded())
    {
        return false;
    }
    const std::string script = ComposeScript();
    mDialogText->SetText(StringObject::CreateFromStdString(script, mDialogText->GetPool()));
    mEdited = 0;
    const Handle<AssetDatabase> database = AssetDatabase::ForPool(mDialogText->GetPool());
    return database.Valid() && database->SaveAsset(Handle<Asset>(mDialogText.Get()));
}

/* [SECTION] Running */

bool DialogFlowComponent::ScriptReady() const
{
    // Without a script asset there is nothing to wait for: the blocks, if any, were added through
    // AddBlock.
    if (!mDialogText.Valid())
    {
        return true;
    }
    if (mBlocks.empty())
    {
        return false;
    }
    return mDialogText->Loaded();
}

bool DialogFlowComponent::NextBlock(const Handle<GameObject>& object)
{
    // False here means not ready, not finished: position, pending jump and running flag stay as
    // they were, so the call can simply be repeated later.
    if (mDialogText.Valid() && (mBlocks.empty() || !mDialogText->Loaded()))
    {
        return false;
    }
    const int32_t count = static_cast<int32_t>(mBlocks.size());
    // A jump goes before everything else, including the links and the end of the block being left,
    // and is used up by this step.
    if (mPendingBlock != -1)
    {
        mCurrentBlock = mPendingBlock;
        mPendingBlock = -1;
    }
    else if (mCurrentBlock < 0)
    {
        // A dialog that has not started, or has ended, begins at the first block.
        mCurrentBlock = 0;
    }
    else
    {
        bool jumped = false;
        bool endsFlow = false;
        if (mCurrentBlock < count)
        {
            const DialogBlock& block = mBlocks[static_cast<size_t>(mCurrentBlock)];
            endsFlow = block.endsFlow;
            // The links belong to the block being left and are tested now, not when it was
            // entered, so they see variable values changed while it was showing.
            for (const AutoLink& link : block.links)
            {
                if (!EvaluateCondition(link.condition, object))
                {
                    continue;
                }
                const char* target = link.label.Valid() ? link.label->CString() : "";
                const int32_t found = GetBlockByLabel(target);
                if (found >= 0)
                {
                    mCurrentBlock = found;
                    jumped = true;
                }
                else
                {
                    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
                    if (root.Valid() && root->GetDebugManager().Valid())
                    {
                        char line[1024];
                        std::snprintf(line, sizeof(line), "Dialog Link '%s' not found, skipping link!", target);
                        root->GetDebugManager()->LogEvent(line, DebugTag::Error);
                    }
                }
                // The first link whose condition holds decides. If its label does not exist the
                // error is logged and the later links are not tried; the step then continues as if
                // the block had no links.
                break;
            }
        }
        if (!jumped)
        {
            // From block 2 this leads to block 3, or to -1 when the block ends the flow.
            mCurrentBlock = endsFlow ? -1 : mCurrentBlock + 1;
        }
    }
    mRunning = 1;
    // Covers an ended flow, running past the last block and an empty list. The position goes back
    // to -1, so another call starts the dialog over.
    if (mCurrentBlock == -1 || mCurrentBlock >= count)
    {
        mCurrentBlock = -1;
        mRunning = 0;
        return false;
    }
    return true;
}

bool DialogFlowComponent::EvaluateCondition(const Condition& condition, const Handle<GameObject>& object) const
{
    if (!condition.left.Valid() || !condition.right.Valid())
    {
        return true;
    }
    const int pool = GetPool();
    ExpressionMap map;
    SetupExpressionMap(map, object, pool);
    char context[256];
    std::snprintf(context, sizeof(context), "a dialog branch condition on object '%s'", ObjectNameOf(object).c_str());
    // Both start as null because the second expression is not parsed when the first fails, and
    // both are freed on that path; te_free accepts null.
    te_expr* left = nullptr;
    te_expr* right = nullptr;
    const bool compiled =
        ExpressionUtils::PreParseExpression(condition.left, &left, map, context) == 0 && left != nullptr &&
        ExpressionUtils::PreParseExpression(condition.right, &right, map, context) == 0 && right != nullptr;
    if (!compiled)
    {
        te_free(left);
        te_free(right);
        // A condition that cannot be compiled counts as true, so its link is followed.
        return true;
    }
    const double l = te_eval(left);
    const double r = te_eval(right);
    te_free(left);
    te_free(right);
    // Equality allows a difference below 0.00001 after rounding to float, so 0.1 + 0.2 equals 0.3.
    // Greater and Less compare the doubles directly: 1.000001 against 1 is both Equal and Greater.
    const bool equal = std::fabs(static_cast<float>(l) - static_cast<float>(r)) < 1e-5f;
    switch (condition.comparison)
    {
    case Equal:
        return equal;
    case NotEqual:
        return !equal;
    case Greater:
        return l > r;
    case Less:
        return l < r;
    case GreaterOrEqual:
        // The tolerance is added so that a left side a rounding error below the right one still
        // passes.
        return l >= r || equal;
    case LessOrEqual:
        return l <= r || equal;
    default:
        return true;
    }
}

int32_t DialogFlowComponent::GetBlockByLabel(const char* label) const
{
    if (label == nullptr)
    {
        return -1;
    }
    const auto found = mLabels.find(label);
    // The map's own ordering decides which spellings are the same label, for this lookup as for
    // the parser's check of jump targets.
    return found != mLabels.end() ? found->second : -1;
}

void DialogFlowComponent::JumpToLabel(const char* label)
{
    if (label == nullptr)
    {
        // Null means the first block. The jump is recorded for NextBlock and the dialog counts as
        // running from now on.
        mPendingBlock = 0;
        mRunning = 1;
        return;
    }
    if (mDialogText.Valid() && (mBlocks.empty() || !mDialogText->Loaded()))
    {
        // Remembered until the script is parsed.
        mPendingLabel = StringObject::CreateFromCString(label, GetPool());
        mRunning = 1;
        return;
    }
    const int32_t found = GetBlockByLabel(label);
    if (found >= 0)
    {
        mPendingBlock = found;
        mRunning = 1;
    }
    else
    {
        // An unknown label stops the dialog but leaves the current position and any earlier
        // pending block alone.
        mRunning = 0;
    }
}

void DialogFlowComponent::SelectBranchOption(int32_t index)
{
    // The current block may be gone after the script was parsed again, since parsing does not move
    // mCurrentBlock; the range is therefore tested on each use.
    if (mCurrentBlock < 0 || static_cast<size_t>(mCurrentBlock) >= mBlocks.size() || index < 0)
    {
        return;
    }
    const DialogBlock& block = mBlocks[static_cast<size_t>(mCurrentBlock)];
    if (static_cast<size_t>(index) >= block.options.size())
    {
        return;
    }
    const Handle<StringObject>& label = block.options[static_cast<size_t>(index)].label;
    // Copied first: the jump may parse nothing, but keeps no reference into the block list either way.
    const std::string target = label.Valid() ? label->CString() : "";
    // An option without a label passes null and so leads to the first block, while an empty label
    // is looked up like any other. The choice takes effect at the following NextBlock.
    JumpToLabel(label.Valid() ? target.c_str() : nullptr);
}

void DialogFlowComponent::RunVariableAssignments(const Handle<GameObject>& object)
{
    if (mCurrentBlock < 0 || static_cast<size_t>(mCurrentBlock) >= mBlocks.size())
    {
        return;
    }
    // A copy: an assignment's variable change may reach code that parses the script again.
    const std::vector<VariableAssignment> assignments = mBlocks[static_cast<size_t>(mCurrentBlock)].assignments;
    if (assignments.empty())
    {
        return;
    }
    const int pool = GetPool();
    ExpressionMap map;
    SetupExpressionMap(map, object, pool);
    char context[256];
    std::snprintf(context, sizeof(context), "a dialog variable assignment on object '%s'",
                  ObjectNameOf(object).c_str());
    for (const VariableAssignment& assignment : assignments)
    {
        // An assignment that lacks a part, names an unknown variable or does not compile is
        // skipped, and the ones after it still run, in script order.
        if (!assignment.name.Valid() || !assignment.expression.Valid())
        {
            continue;
        }
        Handle<VariableDatabase> database;
        ValueReference variable = ValueReference::FindVariable(assignment.name->CString(), object, pool, database);
        if (!database.Valid())
        {
            continue;
        }
        te_expr* compiled = nullptr;
        if (ExpressionUtils::PreParseExpression(assignment.expression, &compiled, map, context) != 0 ||
            compiled == nullptr)
        {
            te_free(compiled);
            continue;
        }
        const double value = te_eval(compiled);
        // Freed before the update below, since that call may run other code and the value is all
        // it needs.
        te_free(compiled);
        // Written through the database the name was found in: the object's own database answers for it
        // even before its owner reference follows a changed identifier.
        database->UpdateValue(variable.GetVariableIdentifier(), value);
    }
}

Handle<StringObject> DialogFlowComponent::GetCurrentBlockText() const
{
    // Before the start, after the end or with a position past the list there is no block, and the
    // caller gets an empty handle.
    if (mCurrentBlock < 0 || static_cast<size_t>(mCurrentBlock) >= mBlocks.size())
    {
        return Handle<StringObject>();
    }
    return mBlocks[static_cast<size_t>(mCurrentBlock)].text;
}

Handle<StringObject> DialogFlowComponent::GetCurrentBlockActionName() const
{
    if (mCurrentBlock < 0 || static_cast<size_t>(mCurrentBlock) >= mBlocks.size())
    {
        return Handle<StringObject>();
    }
    // Also an empty handle for a block opened by a header, which has no action of its own when it
    // comes from the parser.
    return mBlocks[static_cast<size_t>(mCurrentBlock)].actionName;
}
} // namespace Tvr
