// Seeded random walks of the edits the editor interface offers, from an empty scene and from a scene of the
// sample game: after every undo the saved scene, project and text database are the bytes they were before
// the step, and redoing to the end gives the bytes after the last one. A failing walk is shrunk to the
// shortest sequence that still fails, printed so that it can be kept in the table of kept walks below.
#include "tests/editor/InterfaceDataFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Fields.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
// One step of a walk: the kind of edit and the seed that picks its targets and values.
struct Step
{
    int kind;
    uint32_t seed;
};

constexpr int kKinds = 16;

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
            if (object != 0)
            {
                const float value = static_cast<float>(random() % 400) - 200.0f;
                // The plain transform setter records nothing by design (no pane or tool edits through it):
                // the world variant is the edit.
                SetObjectWorldTransform(object, value, -value, value / (flip ? 4.0f : 8.0f), flip ? 1.0f : 0.5f, 1.5f);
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
        default:
            break;
        }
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
        }
        return states.back() == State() ? std::string() : std::string("redo to the end");
    }

    // The shortest sequence, by dropping one step at a time, that still fails.
    std::vector<Step> Shrink(const char* start, std::vector<Step> steps)
    {
        // Bounded, so that a failing run still ends in reasonable time; the first cut halves the walk.
        int budget = 80;
        while (steps.size() > 1 && budget-- > 0)
        {
            std::vector<Step> half(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2));
            if (Walk(start, half).empty())
            {
                break;
            }
            steps = half;
        }
        for (size_t i = 0; i < steps.size() && budget-- > 0;)
        {
            std::vector<Step> shorter = steps;
            shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
            if (!Walk(start, shorter).empty())
            {
                steps = shorter;
            }
            else
            {
                ++i;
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
};

// Walks that once failed, as the shrinking printed them: a list made and a transform set after it.
const std::vector<Step> kKeptWalks[] = {
    {{0, 1308617692u}, {12, 2017596623u}, {7, 3321418821u}},
};
} // namespace

TEST_F(InterfaceUndoWalkTest, RandomEditsUndoAndRedoToTheSavedBytes)
{
    constexpr int kStepsPerWalk = 64;
    std::mt19937 seeds(80);
    for (const char* start : {static_cast<const char*>(nullptr), "Shore.sne"})
    {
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
            ADD_FAILURE() << (start != nullptr ? start : "empty scene") << ": " << failure << " in " << Describe(steps);
            const std::vector<Step> shortest = Shrink(start, steps);
            ADD_FAILURE() << (start != nullptr ? start : "empty scene") << ": " << failure
                          << "; shortest failing walk: " << Describe(shortest) << " (" << Walk(start, shortest) << ")";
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
} // namespace Tvr::Test
