// Seeded random walks of the edits the editor interface offers, from an empty scene and from a scene of the
// sample game: after every undo the saved scene, project and text database are the bytes they were before
// the step, and redoing to the end gives the bytes after the last one. A failing walk is shrunk to the
// shortest sequence that still fails, printed so that it can be kept in the table of kept walks below.
#include "tests/editor/InterfaceDataFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/EventManager.h"
#include "engine/core/Fields.h"
#include "engine/core/Region.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLayers.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SnippetAsset.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own count; its header is not installed with the compiler here.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Tvr::Test
{
namespace
{
// Bytes handed out by the allocator and not yet freed: what the process holds, unlike its resident size,
// which does not fall when memory is freed.
long long HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

// One step of a walk: the kind of edit and the seed that picks its targets and values.
struct Step
{
    int kind;
    uint32_t seed;
};

constexpr int kKinds = 27;

class InterfaceUndoWalkTest : public InterfaceDataTest
{
protected:
    // Everything a step may touch, as its files hold it.
    Bytes State()
    {
        Bytes bytes = Save();
        Handle<TextDatabase> texts = mRoot->GetTextDatabaseManager()->GetTextDatabase("Default");
        if (texts.Valid())
        {
            bytes += texts->WriteText();
        }
        return bytes;
    }

    // A fresh editor instance with the start of the walk: an empty scene, or a scene of the sample game.
    void Start(const char* sampleScene)
    {
        TearDown();
        SetUp();
        for (std::vector<uint64_t>& made : mObjectVariables)
        {
            made.clear();
        }
        mLists.clear();
        mBoundVariable = mBoundParent = mBoundChild = 0;
        mFault.clear();
        if (sampleScene == nullptr)
        {
            return;
        }
        const std::string folder = std::string(TVR_SOURCE_DIR) + "/examples/sample-game/";
        mRoot->GetAssetDatabase()->SetAssetDirectory(folder.c_str());
        LoadTextDatabaseByName("Default");
        std::ifstream in(folder + sampleScene, std::ios::binary);
        std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(file.empty()) << sampleScene;
        auto* data = new unsigned char[file.size()];
        std::copy(file.begin(), file.end(), data);
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mRoot->GetPool()));
        ASSERT_TRUE(archive->DecodeBuffer(data, file.size()));
        mScene = ShowSceneArchive(mRoot, archive);
    }

    uint64_t AnyObject(std::mt19937& random)
    {
        std::vector<uint64_t> objects;
        for (const Handle<GameObject>& object : mScene->GetObjects())
        {
            if (object->IsHierarchyMember())
            {
                objects.push_back(object->GetUniqueID());
            }
        }
        return objects.empty() ? 0 : objects[random() % objects.size()];
    }

    // One edit of the kind, through the interface as a pane or a tool makes it.
    void Apply(const Step& step)
    {
        std::mt19937 random(step.seed);
        const uint64_t object = AnyObject(random);
        const std::string label = "w" + std::to_string(step.seed % 1000);
        const bool flip = random() % 2 == 0;
        switch (step.kind)
        {
        case 0:
            if (const uint64_t made = CreateEmptyObject(); made != 0 && object != 0 && flip)
            {
                SetObjectParent(made, object, 0);
            }
            break;
        case 1:
            if (object != 0 && mScene->GetObjectCount() > 3)
            {
                DeleteObject(object);
            }
            break;
        case 2:
            if (object != 0)
            {
                DuplicateObject(object);
            }
            break;
        case 3:
            if (object != 0)
            {
                SetObjectParent(object, flip ? AnyObject(random) : 0, 0);
            }
            break;
        case 4:
            if (object != 0)
            {
                SetObjectEnabled(object, flip);
            }
            break;
        case 5:
            if (object != 0)
            {
                SetObjectLocked(object, flip);
            }
            break;
        case 6:
            if (object != 0)
            {
                SetObjectFlags(object, GetObjectFlags(object) ^ (flip ? 2u : 4u));
            }
            break;
        case 7:
        case 21:
            if (object != 0)
            {
                const float value = static_cast<float>(random() % 400) - 200.0f;
                // Both names of the world setter, each one step.
                (step.kind == 7 ? SetObjectWorldTransform : SetObjectTransform)(
                    object, value, -value, value / (flip ? 4.0f : 8.0f), flip ? 1.0f : 0.5f, 1.5f);
            }
            break;
        case 8:
        {
            static const int32_t kinds[] = {MakeTypeID("TAGS"), MakeTypeID("PSCN"), MakeTypeID("TEXT"),
                                            MakeTypeID("NTSC")};
            if (object != 0)
            {
                AddComponentToObject(object, static_cast<uint32_t>(kinds[random() % 4]));
            }
            break;
        }
        case 9:
            EditNumberField(object, random);
            break;
        case 10:
            if (object != 0 && !FindGameObjectByUniqueID(object)->GetComponentList().empty())
            {
                DeleteComponent(object, static_cast<int32_t>(
                                            random() % FindGameObjectByUniqueID(object)->GetComponentList().size()));
            }
            break;
        case 11:
            EditVariable(object, random, label);
            break;
        case 12:
            EditList(random, label);
            break;
        case 13:
            if (flip)
            {
                SetTextDatabaseText("Default", label.c_str(), "Said once");
            }
            else
            {
                SetTextDatabaseComment("Default", label.c_str(), "A note");
            }
            break;
        case 14:
            RenameTextKey("Default", label.c_str(), (label + "r").c_str());
            break;
        case 15:
            if (object != 0)
            {
                ObjectInfo info = GetObjectInfo(object);
                info.name = label.c_str();
                SetObjectInfo(object, info);
            }
            break;
        case 16:
            if (object != 0)
            {
                SetSelection(object);
                ChangeSelectionOrder(static_cast<int32_t>(random() % 4));
            }
            break;
        case 17:
            if (object != 0)
            {
                ChangeObjectsLayer(&object, 1, static_cast<int32_t>(random() % (mScene->GetObjectCount() + 1)));
            }
            break;
        case 18:
            MoveIntoLayerFolder(object, random, label);
            break;
        case 19:
            if (object != 0)
            {
                SetSelection(object);
                if (flip)
                {
                    CopySelectedObjects();
                }
                else if (mScene->GetObjectCount() > 3)
                {
                    CutSelectedObjects();
                }
                PasteObjects();
            }
            break;
        case 20:
            if (object != 0)
            {
                void (*const commands[])(uint64_t) = {ResetObjectBounds, CenterObjectPivot, FlipObjectHorizontally,
                                                      FlipObjectVertically};
                commands[random() % 4](object);
            }
            break;
        case 22:
            EditBoundChannels(random, step.seed);
            break;
        case 23:
            ChangePicture(object, random);
            break;
        case 24:
            WriteRefusedText(object, random, label);
            break;
        case 25:
            EditBuiltInVariable(object, random);
            break;
        case 26:
            EditProjectSettings(random, label);
            break;
        default:
            break;
        }
    }

    // A parent turned and stretched, its child's X bound to a scene variable, made once (by steps of their
    // own) and then copied, duplicated, saved as a snippet or moved: none of these may write the variable.
    void EditBoundChannels(std::mt19937& random, uint32_t seed)
    {
        Handle<VariableDatabase> variables = GetVariableDatabaseForSource(0);
        Handle<GameObject> parent = FindGameObjectByUniqueID(mBoundParent);
        Handle<GameObject> child = FindGameObjectByUniqueID(mBoundChild);
        if (!variables.Valid() || !variables->Exists(mBoundVariable) || !parent.Valid() ||
            parent->GetScene().Get() != mScene.Get() || !child.Valid() || child->GetParent().Get() != parent.Get() ||
            child->GetTransformVariable(GameObject::kPositionXValue) != mBoundVariable)
        {
            mBoundVariable = CreateVariable("px", 0);
            SetVariableValue(mBoundVariable, 0, 12.3456);
            mBoundParent = CreateEmptyObject();
            SetObjectWorldTransform(mBoundParent, 100.25f, 0.0f, 33.3f, 1.7f, 1.0f);
            mBoundChild = CreateEmptyObject();
            SetObjectParent(mBoundChild, mBoundParent, 0);
            ObjectInfo info = GetObjectInfo(mBoundChild);
            const std::string name = info.name != nullptr ? info.name : "";
            info.name = name.c_str();
            info.rotation = 12.5f;
            info.scaleX = 0.8f;
            info.variableIdentifiers[GameObject::kPositionXValue] = mBoundVariable;
            SetObjectInfo(mBoundChild, info);
            StopUndoMerging();
            return;
        }
        const double value = GetVariableValue(mBoundVariable, 0);
        const int operation = static_cast<int>(random() % 6);
        switch (operation)
        {
        case 0:
            DuplicateObject(mBoundChild);
            break;
        case 1:
            SetSelection(mBoundChild);
            DuplicateSelectedObjects();
            break;
        case 2:
            SetSelection(mBoundChild);
            CopySelectedObjects();
            PasteObjects();
            break;
        case 3:
            if (SaveObjectAsSnippet(mBoundParent, (mFolder / ("w" + std::to_string(seed % 1000) + ".snip")).c_str()))
            {
                RebuildSnippetInstances(mBoundParent);
                if (random() % 2 == 0)
                {
                    BreakSnippetConnection(mBoundParent);
                }
            }
            break;
        case 4:
            SetObjectParent(mBoundChild, random() % 2 == 0 ? 0 : AnyObject(random), 0);
            break;
        default:
            // A copy moved under the parent, as a tool's duplicate with a parent makes it.
            DuplicateObject(mBoundChild);
            if (GetSelectionCount() == 1)
            {
                SetObjectParent(GetSelectedObject(0), mBoundParent, 0);
            }
            break;
        }
        if (GetVariableValue(mBoundVariable, 0) != value)
        {
            mFault = "operation " + std::to_string(operation) + " on a bound child wrote its variable";
        }
    }

    // An object's picture pointed at another file of the sample game, which brings its own size.
    void ChangePicture(uint64_t object, std::mt19937& random)
    {
        static const char* const pictures[] = {"crate.png", "panel.png", "door.png"};
        Handle<GameObject> target = FindGameObjectByUniqueID(object);
        const int32_t count = target.Valid() ? static_cast<int32_t>(target->GetComponentList().size()) : 0;
        for (int32_t index = 0; index < count; ++index)
        {
            const StructDescription* description = GetObjectComponentDescription(object, index);
            if (description == nullptr || description->typeIdentifier != MakeTypeID("RDIM"))
            {
                continue;
            }
            FieldInstance* fields = GetObjectComponentFields(object, index);
            fields[0].value.text = pictures[random() % 3];
            fields[0].modified = true;
            SetObjectComponentFields(object, index, fields);
            StopUndoMerging();
            return;
        }
    }

    // A text box's key and its text in one call: the key is taken and the text refused.
    void WriteRefusedText(uint64_t object, std::mt19937& random, const std::string& label)
    {
        if (object == 0)
        {
            return;
        }
        if (GetTextDatabaseKeyCount("Default") == 0)
        {
            SetTextDatabaseText("Default", label.c_str(), "Said once");
            return;
        }
        Handle<GameObject> target = FindGameObjectByUniqueID(object);
        int32_t index = -1;
        for (int32_t i = 0; i < static_cast<int32_t>(target->GetComponentList().size()) && index < 0; ++i)
        {
            const StructDescription* description = GetObjectComponentDescription(object, i);
            index = description != nullptr && description->typeIdentifier == MakeTypeID("TEXT") ? i : -1;
        }
        if (index < 0)
        {
            AddComponentToObject(object, static_cast<uint32_t>(MakeTypeID("TEXT")));
            return;
        }
        const StructDescription* description = GetObjectComponentDescription(object, index);
        FieldInstance* fields = GetObjectComponentFields(object, index);
        const std::string text = "refused " + label;
        for (int i = 0; i < description->fieldCount; ++i)
        {
            if (description->fields[i].id == MakeTypeID("TKEY"))
            {
                fields[i].value.integer = static_cast<int32_t>(random() % GetTextDatabaseKeyCount("Default"));
                fields[i].modified = true;
            }
            else if (description->fields[i].id == MakeTypeID("TCTX"))
            {
                fields[i].value.text = text.c_str();
                fields[i].modified = true;
            }
        }
        SetObjectComponentFields(object, index, fields);
        StopUndoMerging();
    }

    // What the Project Settings window edits: clocks, buttons, axes, achievements, export targets, the stage
    // size and the MCP settings, each added, changed or deleted.
    void EditProjectSettings(std::mt19937& random, const std::string& label)
    {
        const int action = static_cast<int>(random() % 16);
        const auto pick = [&random](int32_t count) { return static_cast<int32_t>(random() % std::max(count, 1)); };
        switch (action)
        {
        case 0:
            AddClock(label.c_str(), 0.5f);
            break;
        case 1:
            SetClockName(pick(GetClockCount()), (label + "c").c_str());
            break;
        case 2:
            SetClockTimeScale(pick(GetClockCount()), static_cast<float>(random() % 30) / 10.0f);
            break;
        case 3:
            DeleteClock(pick(GetClockCount()));
            break;
        case 4:
            if (const uint64_t button = CreateVirtualButton(); button != 0 && random() % 2 == 0)
            {
                SetVirtualButtonDefinition(button, label.c_str(), 1, true);
            }
            break;
        case 5:
            if (const uint64_t button = GetVirtualButtonId(pick(GetVirtualButtonCount())); button != 0)
            {
                SetVirtualButtonInputs(button, random() % 4, uint64_t{1} << (random() % 20), random() % 2);
            }
            break;
        case 6:
            DeleteVirtualButton(GetVirtualButtonId(pick(GetVirtualButtonCount())));
            break;
        case 7:
            if (const uint64_t axis = CreateVirtualAxis(); axis != 0)
            {
                SetVirtualAxisDefinition(axis, label.c_str(), 0, random() % 2 == 0, random() % 8);
            }
            break;
        case 8:
            DeleteVirtualAxis(GetVirtualAxisId(pick(GetVirtualAxisCount())));
            break;
        case 9:
            CreateAchievement(label.c_str());
            break;
        case 10:
            if (const uint64_t achievement = GetAchievementId(pick(GetAchievementCount())); achievement != 0)
            {
                SetAchievementName(achievement, (label + "a").c_str());
                SetAchievementType(achievement, static_cast<int32_t>(random() % 3));
            }
            break;
        case 11:
            // Its progress variable goes with it, and comes back with its undo.
            DeleteAchievement(GetAchievementId(pick(GetAchievementCount())));
            break;
        case 12:
            if (const uint64_t package = CreateExportPackage(static_cast<uint32_t>(random() % 6)); random() % 2 == 0)
            {
                SetExportPackageName(package, label.c_str());
            }
            break;
        case 13:
            if (const uint64_t package = GetExportPackageId(pick(GetExportPackageCount())); package != 0)
            {
                SetExportPackageSignEnabled(package, random() % 2 == 0);
                StopUndoMerging();
                SetExportPackageSigningIdentity(package, label.c_str());
            }
            break;
        case 14:
            DeleteExportPackage(GetExportPackageId(pick(GetExportPackageCount())));
            break;
        default:
            if (random() % 2 == 0)
            {
                SetViewportSize(640 + static_cast<int32_t>(random() % 400), 480);
            }
            else
            {
                SetMcpServerEnabled(random() % 2 == 0);
                SetMcpServerPort(8000 + static_cast<uint32_t>(random() % 100));
            }
            break;
        }
        StopUndoMerging();
    }

    // One of the object's built-in "This/..." variables deleted, or set.
    void EditBuiltInVariable(uint64_t object, std::mt19937& random)
    {
        static const char* const names[] = {"This/X Position", "This/Rotation", "This/Local Y Scale"};
        if (object == 0)
        {
            return;
        }
        SetSelection(object);
        uint64_t variable = 0;
        int32_t scope = 0;
        FindVariableByName(names[random() % 3], object, variable, scope);
        if (variable == 0)
        {
            return;
        }
        if (random() % 2 == 0)
        {
            DeleteVariable(variable, 3);
        }
        else
        {
            SetVariableValue(variable, 3, static_cast<double>(random() % 50));
        }
        StopUndoMerging();
    }

    // The Layers pane's commit of a drag: every row bottom first, with the object put into a folder of the
    // label (or taken out of its folder), and now and then an empty folder left inside that folder.
    void MoveIntoLayerFolder(uint64_t object, std::mt19937& random, const std::string& label)
    {
        if (object == 0)
        {
            return;
        }
        GameObjectRecord* records = nullptr;
        int count = 0;
        mScene->GetGameObjectAndEmptyFolderRecordList(records, count);
        std::vector<GameObjectRecord> rows(records, records + count);
        std::stable_sort(rows.begin(), rows.end(),
                         [](const GameObjectRecord& a, const GameObjectRecord& b) { return a.layer < b.layer; });
        const std::string folder = random() % 3 == 0 ? std::string() : label;
        const std::string emptyFolder = label + "/e";
        std::vector<uint64_t> identifiers;
        std::vector<std::string> paths;
        for (const GameObjectRecord& row : rows)
        {
            identifiers.push_back(row.engineIdentifier);
            paths.push_back(row.engineIdentifier == object   ? folder
                            : row.layerFolderPath != nullptr ? row.layerFolderPath
                                                             : "");
        }
        if (!folder.empty() && random() % 2 == 0)
        {
            identifiers.push_back(kNoObjectIdentifier);
            paths.push_back(emptyFolder);
        }
        std::vector<const char*> texts;
        for (const std::string& path : paths)
        {
            texts.push_back(path.c_str());
        }
        MoveObjectsToLayers(identifiers.data(), texts.data(), static_cast<int32_t>(identifiers.size()), 0);
    }

    // A number field of any component of the object, captioned or not, moved by a whole step.
    void EditNumberField(uint64_t object, std::mt19937& random)
    {
        Handle<GameObject> target = FindGameObjectByUniqueID(object);
        if (!target.Valid() || target->GetComponentList().empty())
        {
            return;
        }
        const int32_t index = static_cast<int32_t>(random() % target->GetComponentList().size());
        const StructDescription* description = GetObjectComponentDescription(object, index);
        FieldInstance* fields = GetObjectComponentFields(object, index);
        if (description == nullptr || fields == nullptr)
        {
            return;
        }
        std::vector<int> numbers;
        for (int i = 0; i < description->fieldCount; ++i)
        {
            if (description->fields[i].type == FieldType::Float && description->fields[i].arraySize == 0 &&
                fields[i].variableId == 0)
            {
                numbers.push_back(i);
            }
        }
        if (numbers.empty())
        {
            return;
        }
        const int chosen = numbers[random() % numbers.size()];
        fields[chosen].value.number += 1.0f;
        fields[chosen].modified = true;
        SetObjectComponentFields(object, index, fields);
        StopUndoMerging();
    }

    // Variables of the scene, the project and the selected object.
    void EditVariable(uint64_t object, std::mt19937& random, const std::string& label)
    {
        static const int32_t sources[] = {0, 1, 3};
        const int32_t source = sources[random() % 3];
        if (source == 3)
        {
            if (object == 0)
            {
                return;
            }
            SetSelection(object);
        }
        std::vector<uint64_t>& made = mObjectVariables[source];
        const int action = static_cast<int>(random() % 4);
        if (action == 0 || made.empty())
        {
            if (const uint64_t variable = CreateVariable(label.c_str(), source); variable != 0)
            {
                made.push_back(variable);
            }
            return;
        }
        const uint64_t variable = made[random() % made.size()];
        if (action == 1)
        {
            SetVariableValue(variable, source, static_cast<double>(random() % 100) / 10.0);
        }
        else if (action == 2)
        {
            RenameVariable(variable, source, (label + "v").c_str());
        }
        else
        {
            DeleteVariable(variable, source);
        }
        StopUndoMerging();
    }

    // Project lists with named columns and rows.
    void EditList(std::mt19937& random, const std::string& label)
    {
        const int action = static_cast<int>(random() % 6);
        if (action == 0 || mLists.empty())
        {
            if (const uint64_t list = CreateList(label.c_str(), 1, 0); list != 0)
            {
                mLists.push_back(list);
            }
            return;
        }
        const uint64_t list = mLists[random() % mLists.size()];
        switch (action)
        {
        case 1:
            AppendListColumn(list, 1, 0, random() % 2 == 0 ? label.c_str() : nullptr);
            break;
        case 2:
        {
            const char* const names[] = {"first", label.c_str()};
            SetListColumnNames(2, names, list, 1, 0);
            break;
        }
        case 3:
            InsertListRow(-1, static_cast<double>(random() % 10), list, 1, 0);
            break;
        case 4:
            SetListItemValue(0, 0, static_cast<double>(random() % 10), list, 1, 0);
            break;
        default:
            DeleteList(list, 1, 0);
            break;
        }
        StopUndoMerging();
    }

    // Applies the steps, then undoes every record and redoes them all: the first state that differs, or
    // an empty text.
    std::string Walk(const char* start, const std::vector<Step>& steps)
    {
        Start(start);
        // The state with the first n records applied, at n; a step that adds two records (an object made
        // and then parented) leaves the one between them unknown.
        std::vector<Bytes> states{State()};
        std::vector<bool> known{true};
        for (const Step& step : steps)
        {
            Apply(step);
            if (!mFault.empty())
            {
                return mFault;
            }
            const size_t applied = static_cast<size_t>(mUndo->GetCurrentIndex() + 1);
            states.resize(applied + 1);
            known.resize(applied + 1, false);
            states[applied] = State();
            known[applied] = true;
        }
        while (mUndo->GetCurrentIndex() >= 0)
        {
            const size_t index = static_cast<size_t>(mUndo->GetCurrentIndex());
            const std::string title = UndoTitle();
            mUndo->Undo();
            if (known[index] && !(states[index] == State()))
            {
                return "undo of \"" + title + "\"";
            }
        }
        while (mUndo->GetCurrentIndex() + 1 < mUndo->GetCheckpointCount())
        {
            mUndo->Redo();
            const size_t index = static_cast<size_t>(mUndo->GetCurrentIndex() + 1);
            if (index < known.size() && known[index] && !(states[index] == State()))
            {
                return "redo of \"" + UndoTitle() + "\"";
            }
        }
        return states.back() == State() ? std::string() : std::string("redo to the end");
    }

    // A short sequence that still fails: runs of steps are dropped, halving the run length down to single
    // steps.
    std::vector<Step> Shrink(const char* start, std::vector<Step> steps)
    {
        // Bounded, so that a failing run still ends in reasonable time.
        int budget = 160;
        for (size_t run = std::max<size_t>(steps.size() / 2, 1); run >= 1 && budget > 0; run /= 2)
        {
            for (size_t i = 0; i < steps.size() && steps.size() > 1 && budget-- > 0;)
            {
                std::vector<Step> shorter = steps;
                const size_t end = std::min(steps.size(), i + run);
                shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i),
                              shorter.begin() + static_cast<std::ptrdiff_t>(end));
                if (!shorter.empty() && !Walk(start, shorter).empty())
                {
                    steps = shorter;
                }
                else
                {
                    i += run;
                }
            }
        }
        return steps;
    }

    static std::string Describe(const std::vector<Step>& steps)
    {
        std::ostringstream out;
        out << "{";
        for (const Step& step : steps)
        {
            out << "{" << step.kind << ", " << step.seed << "u}, ";
        }
        out << "}";
        return out.str();
    }

    std::vector<uint64_t> mObjectVariables[4];
    std::vector<uint64_t> mLists;
    uint64_t mBoundVariable = 0;
    uint64_t mBoundParent = 0;
    uint64_t mBoundChild = 0;
    // A fault a step saw as it was made.
    std::string mFault;
};

// Walks that once failed, as the shrinking printed them: a list made and a transform set after it; a
// duplicate renumbering the layers of empty layer folders, which its undo left renumbered; a duplicate of a
// child whose copying rounded the child's own position through its world transform.
//
// Then the bound child (the first step of kind 22 builds it, each later one copies or moves it): a world
// transform or a built-in variable's value written through its bound X, whose undo could not give the
// variable back; a duplicate, alone or after another copy, and a duplicate (seed 1011), a duplicate moved
// under the parent (1001), Ctrl+D (1003), copy and paste (1009), a snippet of the parent (1000) and a move
// to another parent (1010), each of which wrote the variable. And, from the shore: a placement command after
// a cut, which left no step; a picture changed and a picture's current cell set, whose undo left the size the
// change gave; a text box given a key and a text in one call, whose redo wrote the refused text.
const std::vector<Step> kKeptWalks[] = {
    {{0, 1308617692u}, {12, 2017596623u}, {7, 3321418821u}},
    {{18, 1960187794u}, {2, 3250406782u}},
    {{0, 2241610927u}, {18, 3275898794u}, {2, 2298882098u}},
    {{0, 2818633190u},
     {2, 4101270203u},
     {7, 2519077894u},
     {0, 785596766u},
     {2, 1556760434u},
     {7, 1145618196u},
     {2, 45378184u}},
    {{22, 3492871945u}, {7, 1456162340u}},
    {{22, 997005446u}, {2, 2743872934u}, {7, 1682827854u}},
    {{0, 337903846u}, {22, 2041183864u}, {25, 1285946877u}},
    {{19, 2649343095u}, {21, 3467332183u}, {22, 706178822u}, {25, 1273558385u}},
    {{22, 3549360079u}, {22, 674629740u}},
    {{22, 373824157u}, {2, 1860801597u}},
    {{22, 997005446u}, {21, 3807461510u}},
    {{22, 1u}, {22, 1011u}, {22, 1001u}, {22, 1003u}},
    {{22, 1u}, {22, 1009u}, {22, 1000u}, {22, 1010u}},
    {{19, 1652351053u}, {20, 386984235u}},
    {{23, 4239424356u}},
    {{9, 3478206640u}},
    {{0, 1u}, {24, 1u}, {24, 2u}, {24, 3u}, {24, 4u}},
};
} // namespace

TEST_F(InterfaceUndoWalkTest, RandomEditsUndoAndRedoToTheSavedBytes)
{
    constexpr int kStepsPerWalk = 120;
    // A few seeds on every run; TVR_UNDO_WALK_SEEDS asks for more when hunting.
    const char* wanted = std::getenv("TVR_UNDO_WALK_SEEDS");
    const int seedCount = wanted != nullptr ? std::max(1, std::atoi(wanted)) : 3;
    for (int seed = 80; seed < 80 + seedCount; ++seed)
    {
        std::mt19937 seeds(static_cast<uint32_t>(seed));
        for (const char* start : {static_cast<const char*>(nullptr), "Shore.sne"})
        {
            const std::string where =
                std::string(start != nullptr ? start : "empty scene") + ", seed " + std::to_string(seed);
            std::vector<Step> steps;
            for (int i = 0; i < kStepsPerWalk; ++i)
            {
                // Every kind in turn, with a random one now and then so that kinds meet in other orders.
                const int kind = i % 5 == 4 ? static_cast<int>(seeds() % kKinds) : i % kKinds;
                steps.push_back(Step{kind, static_cast<uint32_t>(seeds())});
            }
            const std::string failure = Walk(start, steps);
            if (!failure.empty())
            {
                ADD_FAILURE() << where << ": " << failure << " in " << Describe(steps);
                const std::vector<Step> shortest = Shrink(start, steps);
                ADD_FAILURE() << where << ": " << failure << "; shortest failing walk: " << Describe(shortest) << " ("
                              << Walk(start, shortest) << ")";
            }
        }
    }
}

TEST_F(InterfaceUndoWalkTest, KeptWalksUndoAndRedoToTheSavedBytes)
{
    for (const std::vector<Step>& steps : kKeptWalks)
    {
        for (const char* start : {static_cast<const char*>(nullptr), "Shore.sne"})
        {
            EXPECT_EQ("", Walk(start, steps)) << Describe(steps) << " from " << (start != nullptr ? start : "empty");
        }
    }
}

// A picture or a flipbook set on an object of the sample game's shore, with frames drawn in between as in
// the editor: the undo puts back the old picture with its own size and the bounds that went with it, and
// the redo the new ones.
TEST_F(InterfaceUndoWalkTest, AnAssetFieldUndoesWithItsSizeAndBounds)
{
    Start("Shore.sne");
    const auto named = [this](const char* name)
    {
        for (const Handle<GameObject>& object : mScene->GetObjects())
        {
            if (object->GetName().Valid() && std::strcmp(object->GetName()->CString(), name) == 0)
            {
                return object->GetUniqueID();
            }
        }
        return uint64_t{0};
    };
    // Frames until every file asked for has loaded, as the editor draws them.
    const auto settle = [this]
    {
        for (int frame = 0; frame < 3 || (IsAssetLoadingInProgress() && frame < 2000); ++frame)
        {
            mScene->RunFrame();
        }
    };
    const auto size = [](uint64_t object)
    {
        const Region& bounds = FindGameObjectByUniqueID(object)->GetBounds();
        return bounds.GetPointCount() < 3 ? Vector2::ZERO : bounds.GetPoints()[2] - bounds.GetPoints()[0];
    };
    const auto setAsset = [](uint64_t object, int32_t index, const char* path)
    {
        const StructDescription* description = GetObjectComponentDescription(object, index);
        FieldInstance* fields = GetObjectComponentFields(object, index);
        for (int i = 0; i < description->fieldCount; ++i)
        {
            if (description->fields[i].type == FieldType::AssetReference)
            {
                fields[i].value.text = path;
                fields[i].modified = true;
            }
        }
        SetObjectComponentFields(object, index, fields);
        StopUndoMerging();
    };
    // Both files load first: a load finished in between would give other objects showing them bounds.
    mRoot->GetAssetDatabase()->LoadAsset<ImageAsset>("crate.png", true);
    mRoot->GetAssetDatabase()->LoadAsset<FlipbookAsset>("waves.flip", true);
    settle();
    struct Case
    {
        const char* object;
        // The flipbook comes on a component of its own, added first.
        bool flipbook;
        const char* asset;
    };
    for (const Case& c : {Case{"Hint Panel", false, "crate.png"}, Case{"Door", true, "waves.flip"}})
    {
        SCOPED_TRACE(c.object);
        const uint64_t object = named(c.object);
        ASSERT_NE(0u, object);
        const Vector2 sizeBefore = size(object);
        int32_t index = 0;
        if (c.flipbook)
        {
            ASSERT_TRUE(AddComponentToObject(object, MakeTypeID("FLIP")));
            index = GetObjectInfo(object).componentCount - 1;
            settle();
        }
        const Bytes before = State();
        setAsset(object, index, c.asset);
        settle();
        const Vector2 sizeAfter = size(object);
        EXPECT_GT(std::fabs(sizeAfter.x - sizeBefore.x), 1.0f);
        const Bytes after = State();
        mUndo->Undo();
        settle();
        EXPECT_NEAR(sizeBefore.x, size(object).x, 0.01f);
        EXPECT_NEAR(sizeBefore.y, size(object).y, 0.01f);
        EXPECT_TRUE(before == State());
        mUndo->Redo();
        settle();
        EXPECT_NEAR(sizeAfter.x, size(object).x, 0.01f);
        EXPECT_TRUE(after == State());
        mUndo->Undo();
        if (c.flipbook)
        {
            // Taking the flipbook's component away gives the picture back the file it showed before.
            mUndo->Undo();
            settle();
            EXPECT_NEAR(sizeBefore.x, size(object).x, 0.01f);
            EXPECT_STREQ("door.png", GetObjectComponentFields(object, 0)[0].value.text);
        }
    }
}

// The heap an edit history holds is given back: undo presses keep nothing beyond what their records take
// for a redo, and a redo tail dropped by a new edit frees its records with all that only they held. The
// walk runs three times and the last run is counted, so that caches filled once (loaded assets, tables
// grown to their size) are not; the sanitizer's leak check at the end of the run covers what the editor
// frees on exit.
TEST_F(InterfaceUndoWalkTest, UndoAndADroppedRedoTailGiveTheHeapBack)
{
    Start("Shore.sne");
    // Queued events (a text key changed) are the editor frame's to deliver; read in between, the heap
    // would count them.
    auto heapInUse = [this]
    {
        mRoot->GetEventManager()->FireQueuedEvents();
        return HeapInUse();
    };
    std::mt19937 seeds(7);
    std::vector<Step> steps;
    for (int i = 0; i < 400; ++i)
    {
        steps.push_back(Step{i % kKinds, static_cast<uint32_t>(seeds())});
    }
    long long start = 0;
    long long edited = 0;
    long long undone = 0;
    long long dropped = 0;
    int records = 0;
    for (int pass = 0; pass < 3; ++pass)
    {
        start = heapInUse();
        for (const Step& step : steps)
        {
            Apply(step);
        }
        edited = heapInUse();
        records = mUndo->GetCheckpointCount();
        while (mUndo->GetCurrentIndex() >= 0)
        {
            mUndo->Undo();
        }
        undone = heapInUse();
        CreateEmptyObject();
        dropped = heapInUse();
        ASSERT_EQ(1, mUndo->GetCheckpointCount());
    }
    ASSERT_GT(records, 300);
    std::printf("in use per record: %.1f B made, %+.1f B by its undo, %+.1f B when dropped, %+.1f B left\n",
                double(edited - start) / records, double(undone - edited) / records, double(dropped - undone) / records,
                double(dropped - start) / records);
    EXPECT_LT(undone - edited, 64LL * records) << "undo presses hold more than their records take for a redo";
    EXPECT_LT(dropped - start, 16LL * records) << "a dropped redo tail keeps memory";
}
// A copy of the Brass Key saved as a snippet, and both undone: the key's own references (its Draggable
// actions name the key itself) stay the key's, also once the scene's snippet instances are rebuilt and the
// scene edited after it.
TEST_F(InterfaceUndoWalkTest, ACopySavedAsASnippetAndUndoneLeavesTheOriginalsReferences)
{
    Start("Shore.sne");
    // Opened as the editor opens a scene: through the scene manager, whose reference monitor then knows
    // every reference the scene holds.
    {
        Handle<Archive> archive = SceneFile::Write(mScene, false, nullptr);
        uint8_t* bytes = nullptr;
        size_t size = 0;
        archive->EncodeBuffer(&bytes, size);
        Handle<SceneAsset> asset(ObjectTracker::CreateObject<SceneAsset>(mRoot->GetPool()));
        // As the asset database hands over a file's bytes: the asset says whether they are left to the caller.
        if (asset->DecodeRawData(bytes, static_cast<int>(size)))
        {
            delete[] bytes;
        }
        ASSERT_TRUE(asset->Loaded());
        mRoot->GetSceneManager()->ConstructScene(asset);
        mRoot->GetSceneManager()->SelectScene(asset);
        mScene = mRoot->GetSceneManager()->GetCurrentScene();
        ASSERT_TRUE(mScene.Valid());
    }
    uint64_t key = 0;
    for (const Handle<GameObject>& object : mScene->GetObjects())
    {
        if (object->GetName().Valid() && std::strcmp(object->GetName()->CString(), "Brass Key") == 0)
        {
            key = object->GetUniqueID();
        }
    }
    ASSERT_NE(0u, key);
    const Bytes start = State();
    SetSelection(key);
    CopySelectedObjects();
    PasteObjects();
    const uint64_t copy = GetSelectedObject(0);
    ASSERT_NE(key, copy);
    const std::string path = mFolder / "Brass Key 2.snip";
    ASSERT_TRUE(SaveObjectAsSnippet(copy, path.c_str()));
    RebuildSnippetInstances(copy);
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_EQ(start, State());
    // What the frame's snippet processor does for a snippet whose file changed.
    Handle<SnippetAsset> snippet =
        mRoot->GetAssetDatabase()->GetAsset<SnippetAsset>(mRoot->GetAssetDatabase()->ConvertToRelativePath(path.c_str()).c_str());
    ASSERT_TRUE(snippet.Valid());
    snippet->RefreshSceneInstances(mScene);
    SetObjectLocked(key, true);
    mUndo->Undo();
    EXPECT_EQ(start, State());
}
} // namespace Tvr::Test
