// Thousands of random edits of every kind on the sample game's scenes, then every one undone and redone:
// the scene files, the text database and the project settings come back byte for byte.
#include "editor/undo/UndoActionSequence.h"
#include "editor/undo/UndoAnimation.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoData.h"
#include "editor/undo/UndoObjects.h"
#include "editor/undo/UndoProject.h"
#include "editor/undo/UndoTextDB.h"
#include "editor/undo/UndoTransform.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Fields.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameComponent.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/editor/UndoFixture.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using Tvr::GameObject;
using Tvr::Handle;

namespace
{
// Makes a long seeded run of random edits on each of four scenes, then walks the history back and
// forward and compares the whole state at each stop. Edit makes one change chosen by kind and
// step, State flattens what the changes can reach into one byte vector, and the test files that
// vector under the number of records applied. The sequence, variable identifiers and list
// identifiers are members because later edits need the targets that earlier ones made. The
// sequence must exist before the first call of State or Edit, as both use it.
class UndoPropertyTest : public Tvr::Test::UndoFixture
{
protected:
    // Everything the edits can reach, as bytes and text.
    std::vector<unsigned char> State()
    {
        // The parts are joined in a fixed order, so the offset in a failure tells where to look:
        // scene file first, then texts, settings, channel names and actions.
        std::vector<unsigned char> state = SceneBytes();
        Handle<Tvr::TextDatabase> texts = mRoot->GetTextDatabaseManager()->GetTextDatabase("Default");
        const std::string text = texts->WriteText();
        state.insert(state.end(), text.begin(), text.end());
        const Tvr::ProjectInfo info = Tvr::GetProjectInfo();
        // The bar keeps the two values apart. Without it, title "x1" with 20 units and title "x"
        // with 120 units would both read "x120".
        const std::string settings =
            std::string(info.title != nullptr ? info.title : "") + "|" + std::to_string(info.gridUnits);
        state.insert(state.end(), settings.begin(), settings.end());
        for (const int slot : mRoot->GetProject()->GetChannelOrder())
        {
            const std::string name = mRoot->GetProject()->GetChannelName(slot)->GetStdString();
            state.insert(state.end(), name.begin(), name.end());
        }
        // The sequence is not part of any scene, so its order has to be added here. One byte per
        // action is kept, for example 44 for identifier 300. This relies on undo putting the same
        // action objects back, since an equal copy would have another identifier.
        for (int i = 0; i < mSequence->GetActionCount(); ++i)
        {
            state.push_back(static_cast<unsigned char>(mSequence->GetAction(i).GetUniqueID() & 0xFF));
        }
        return state;
    }

    // The offset of the first byte that differs, -1 for equal states.
    static long FirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        // With both ends given, mismatch stops at the shorter range, so states of different length
        // can be compared. If one is the start of the other, the result is the shorter length: {1,
        // 2} against {1, 2, 3} gives 2.
        const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        return left == a.end() && right == b.end() ? -1L : static_cast<long>(left - a.begin());
    }

    Handle<GameObject> AnyObject()
    {
        const int count = mScene->GetObjectCount();
        // An empty scene gives an invalid handle, which the cases of Edit test for. Pick must not
        // be reached with 0.
        return count > 0 ? mScene->GetObject(Pick(count)) : Handle<GameObject>();
    }
    // Both bounds are inclusive, so the result runs from 0 to count - 1 and count must be at least
    // 1. Callers pass count + 1 where the place after the last element is a valid target too.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(mRandom); }
    float Value() { return std::uniform_real_distribution<float>(-200.0f, 200.0f)(mRandom); }

    // One edit of the kind, made the way the editor makes it.
    void Edit(int kind, int step)
    {
        // The step counter never restarts, so labels are unique over the whole run and a name such
        // as "e42" leads back to step 42.
        const std::string label = "e" + std::to_string(step);
        Handle<GameObject> object = AnyObject();
        switch (kind)
        {
        case 0: // a drag of up to three objects
        {
            std::vector<Handle<GameObject>> dragged;
            std::vector<Tvr::TransformState> before;
            // All states are captured before anything moves. The same object may be drawn twice:
            // it then moves twice, but both of its entries hold the true starting state.
            for (int i = 0; i < 3 && mScene->GetObjectCount() > 0; ++i)
            {
                dragged.push_back(AnyObject());
                before.emplace_back();
                Tvr::UndoChangeTransform::CaptureTransform(before.back(), dragged.back());
            }
            for (const Handle<GameObject>& moved : dragged)
            {
                moved->SetPosition(moved->GetPosition() + Tvr::Vector2(Value(), Value()));
                moved->SetRotation(Value());
            }
            auto record = Tvr::CreateCheckpoint<Tvr::UndoChangeTransform>("Drag", mRoot->GetPool());
            for (size_t i = 0; i < dragged.size(); ++i)
            {
                Tvr::TransformState after;
                Tvr::UndoChangeTransform::CaptureTransform(after, dragged[i]);
                record->AddEntry(before[i], after, dragged[i]);
            }
            mUndo->AddCheckpoint(record);
            break;
        }
        case 1:
            // At least nine objects must be present, which keeps deletions from draining the scene
            // that the other kinds need. The second object may be the first again, or its ancestor
            // or descendant.
            if (object.Valid() && mScene->GetObjectCount() > 8)
            {
                Tvr::DeleteObjectsWithUndo({object, AnyObject()});
            }
            break;
        case 2:
        {
            // The object is named, added and parented first, because RecordObjectsCreated records
            // a creation that has already happened.
            Handle<GameObject> made(Tvr::ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
            made->GetName()->Set(label);
            mScene->AddObject(made);
            if (object.Valid())
            {
                made->SetParent(object, -1);
            }
            Tvr::RecordObjectsCreated({made}, "Create Empty Object");
            break;
        }
        case 3:
            if (object.Valid())
            {
                if (step % 2 == 0)
                {
                    Tvr::SetObjectEnabledWithUndo(object, !object->GetEnabled());
                }
                else
                {
                    Tvr::SetObjectLockedWithUndo(object, !object->GetLocked());
                }
            }
            break;
        case 4:
            if (object.Valid())
            {
                // Every third step asks for the top level. The index is -1, 0 or 1, where -1 means
                // the end. The drawn parent may lie below the object, and such a move is refused
                // without a record.
                Handle<GameObject> parent = step % 3 == 0 ? Handle<GameObject>() : AnyObject();
                Tvr::SetObjectParentWithUndo(object, parent, Pick(3) - 1);
            }
            break;
        case 5:
            if (object.Valid())
            {
                Tvr::ChangeLayersWithUndo({object}, Pick(mScene->GetObjectCount() + 1));
            }
            break;
        case 6:
            if (object.Valid())
            {
                Tvr::SetObjectLayerPathWithUndo(object, step % 2 == 0 ? "Folder" : "");
            }
            break;
        case 7:
            if (object.Valid())
            {
                // The test for an empty list also protects the deletion below, whose Pick needs at
                // least one component.
                if (step % 2 == 0 || object->GetComponentList().empty())
                {
                    Tvr::AddComponentWithUndo({object}, static_cast<uint32_t>(Tvr::MakeTypeID("TAGS")), "Add Tag");
                }
                else
                {
                    Tvr::DeleteComponentWithUndo(object, Pick(static_cast<int>(object->GetComponentList().size())));
                }
            }
            break;
        case 8:
            if (object.Valid())
            {
                Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
                if (step % 2 == 0)
                {
                    info.name = label.c_str();
                }
                else
                {
                    info.positionX = Value();
                    info.scaleY = 0.5f;
                }
                Tvr::SetObjectInfoWithUndo(object, info);
            }
            break;
        case 9:
            if (object.Valid() && !object->GetComponentList().empty())
            {
                const int index = Pick(static_cast<int>(object->GetComponentList().size()));
                const StructDescription* description = Tvr::GetComponentDescription(object, index);
                // The fields are a duplicate owned by this case and are freed below, after the
                // edit has been handed over.
                FieldInstance* fields = Tvr::GetComponentFields(object, index, true);
                if (description != nullptr && fields != nullptr)
                {
                    for (int i = 0; i < description->fieldCount; ++i)
                    {
                        // The first plain float is raised by one, so the new value differs from
                        // the current one. A component without such a field hands its fields back
                        // unedited.
                        if (description->fields[i].type == FieldType::Float && description->fields[i].arraySize == 0)
                        {
                            fields[i].value.number += 1.0f;
                            fields[i].modified = true;
                            break;
                        }
                    }
                    Tvr::SetObjectComponentFieldsWithUndo(object, index, fields);
                }
                if (fields != nullptr && description != nullptr)
                {
                    Tvr::FreeDuplicatedFields(fields, *description);
                }
            }
            break;
        case 10:
            // An add is forced while there are fewer than two actions, so the move and the removal
            // find at least two and a removal leaves at least one.
            if (step % 3 == 0 || mSequence->GetActionCount() < 2)
            {
                Tvr::AddActionWithUndo(mSequence, Tvr::MakeTypeID("ATBC"), Pick(mSequence->GetActionCount() + 1));
            }
            else if (step % 3 == 1)
            {
                Tvr::MoveActionWithUndo(mSequence, Pick(mSequence->GetActionCount()),
                                        Pick(mSequence->GetActionCount() + 1));
            }
            else
            {
                Tvr::RemoveActionWithUndo(mSequence, Pick(mSequence->GetActionCount()));
            }
            break;
        case 11:
        {
            const Handle<Tvr::GameObjectReference> none;
            Handle<Tvr::VariableDatabase> variables = mScene->GetSceneVariables();
            if (step % 4 == 0 || mVariables.empty())
            {
                mVariables.push_back(Tvr::CreateVariableWithUndo(Tvr::kSourceScene, none, label.c_str()));
            }
            else
            {
                // Identifiers stay in this list after their variable is deleted, so a later step
                // may name a variable that is gone.
                const uint64_t variable = mVariables[static_cast<size_t>(Pick(static_cast<int>(mVariables.size())))];
                if (step % 4 == 1)
                {
                    Tvr::SetVariableValueWithUndo(Tvr::kSourceScene, none, variable, Value());
                }
                else if (step % 4 == 2)
                {
                    Tvr::RenameVariableWithUndo(Tvr::kSourceScene, none, variable, (label + "v").c_str());
                }
                else
                {
                    Tvr::DeleteVariableWithUndo(Tvr::kSourceScene, none, variable);
                }
            }
            break;
        }
        case 12:
            if (step % 3 == 0 || mLists.empty())
            {
                mLists.push_back(Tvr::CreateListWithUndo(Tvr::kSourceScene, 0, label.c_str()));
            }
            else
            {
                const uint64_t list = mLists[static_cast<size_t>(Pick(static_cast<int>(mLists.size())))];
                if (step % 3 == 1)
                {
                    Tvr::SetListItemTextWithUndo(Tvr::kSourceScene, 0, list, 0, Pick(2), label.c_str());
                }
                else
                {
                    Tvr::RenameListWithUndo(Tvr::kSourceScene, 0, list, (label + "l").c_str());
                }
            }
            break;
        case 13:
            // Even steps write the same key over and over, so undo has to bring back an older
            // text. Odd steps use a fresh key, so undo has to take the entry away.
            Tvr::SetTextDatabaseTextWithUndo("Default", step % 2 == 0 ? "undo.key" : label.c_str(), label.c_str());
            break;
        case 14:
        {
            Tvr::ProjectInfo info = Tvr::GetProjectInfo();
            const std::string title = info.title != nullptr ? info.title : "";
            // This string is declared outside the branch because info.title only points at its
            // characters, which must still exist when the info is applied below.
            const std::string next = title + "x";
            if (step % 2 == 0)
            {
                info.title = next.c_str();
            }
            else
            {
                info.gridUnits = static_cast<uint32_t>(Pick(90) + 10);
            }
            Tvr::SetProjectInfoWithUndo(info);
            break;
        }
        case 15:
            Tvr::SetChannelAssignmentWithUndo(5 + Pick(10), step % 3 == 0 ? Handle<GameObject>() : object);
            break;
        case 16:
            if (step % 2 == 0 || mRoot->GetProject()->GetChannelOrder().empty())
            {
                Tvr::AddCustomChannelWithUndo();
            }
            else
            {
                // The order holds slot numbers, so the random position is turned into a slot
                // before the rename.
                const std::vector<int>& order = mRoot->GetProject()->GetChannelOrder();
                Tvr::SetCustomChannelNameWithUndo(order[static_cast<size_t>(Pick(static_cast<int>(order.size())))],
                                                  label.c_str());
            }
            break;
        case 17:
            if (step % 3 == 0 || mScene->GetSnapshotCount() == 0)
            {
                Tvr::RecordSnapshotWithUndo(mScene->GetSnapshotCount());
            }
            else if (step % 3 == 1)
            {
                Tvr::RenameSnapshotWithUndo(Pick(mScene->GetSnapshotCount()), label.c_str());
            }
            else
            {
                Tvr::DeleteSnapshotWithUndo(Pick(mScene->GetSnapshotCount()));
            }
            break;
        case 18:
            if (object.Valid())
            {
                auto animation = object->GetComponent<Tvr::FrameAnimationComponent>();
                // No kind adds this component, so the step does nothing unless the scene brought
                // an object that has one. The inner break leaves the switch.
                if (!animation.Valid())
                {
                    break;
                }
                // The edit object is opened before the clip is made and closed after the frame is
                // in, so that both changes fall inside one edit.
                Tvr::FrameAnimationEdit edit(object->GetUniqueID(), "Add Clip");
                const int sequence = animation->CreateSequence(label.c_str());
                animation->AddFrame(sequence, 0, 0.125f);
                edit.Close();
            }
            break;
        default:
            break;
        }
    }

    // The fixed seed makes a failing step come up again on the next run with the same standard
    // library. One draw more or less in Edit changes all edits after it.
    std::mt19937 mRandom{45};
    Handle<Tvr::ActionSequence> mSequence;
    std::vector<uint64_t> mVariables;
    std::vector<uint64_t> mLists;
};
} // namespace

TEST_F(UndoPropertyTest, EveryEditOfTheSampleScenesUndoesAndRedoesExactly)
{
    mRoot->GetAssetDatabase()->SetAssetDirectory((std::string(TVR_SOURCE_DIR) + "/examples/sample-game/").c_str());
    mRoot->GetTextDatabaseManager()->LoadTextDatabase("Default");
    // This must match the cases of Edit, 0 to 18. As 19 shares no factor with 2, 3 or 4,
    // successive turns of a kind pass through its variants: kind 10 comes at steps 10, 29 and 48,
    // which leave 1, 2 and 0 when divided by 3.
    constexpr int kKinds = 19;
    int step = 0;
    for (const char* file : {"Title.sne", "Shore.sne", "Lamp Room.sne", "Lighthouse.sne"})
    {
        ASSERT_TRUE(LoadSampleScene(file).Valid()) << file;
        mSequence =
            Handle<Tvr::ActionSequence>(Tvr::ObjectTracker::CreateObject<Tvr::ActionSequence>(mRoot->GetPool()));
        // The identifiers belong to the scene before, so they are dropped when the next one is
        // loaded.
        mVariables.clear();
        mLists.clear();
        // The state with the first n records applied, at n; edits merged into a record leave its last.
        std::vector<std::vector<unsigned char>> states{State()};
        // No step produced the starting state, hence -1 at index 0.
        std::vector<int> steps{-1};
        for (int i = 0; i < 700; ++i, ++step)
        {
            // Every nineteenth step draws its kind at random instead of taking kind 0, so drags
            // happen only when that draw gives 0.
            Edit(step % kKinds == 0 ? Pick(kKinds) : step % kKinds, step);
            // The current index is -1 for an empty history, which makes this 0. A new record opens
            // a new slot. An edit that merged or recorded nothing writes the same slot again, so
            // the step kept there is the last one that ended at this count.
            const size_t applied = static_cast<size_t>(mUndo->GetCurrentIndex() + 1);
            states.resize(applied + 1);
            steps.resize(applied + 1);
            states[applied] = State();
            steps[applied] = step;
        }
        const int32_t records = mUndo->GetCheckpointCount();
        // Skipped, refused and merged edits leave fewer records than steps. The lower limit makes
        // sure that the comparisons below still cover a long history.
        ASSERT_GT(records, 400) << file;
        // Each record is checked on its own, so that a failure names the first one that does not restore.
        while (mUndo->GetCurrentIndex() >= 0)
        {
            // The index of the record about to be undone is also the number of records left
            // afterwards. For index 4 the result must equal states[4], and the step that made the
            // record is steps[5].
            const size_t index = static_cast<size_t>(mUndo->GetCurrentIndex());
            // The title is copied before the undo, because afterwards the manager reports the
            // record below.
            const std::string title = mUndo->GetUndoTitle();
            mUndo->Undo();
            ASSERT_EQ(-1, FirstDifference(states[index], State()))
                << file << ": undo of \"" << title << "\" from step " << steps[index + 1];
        }
        while (mUndo->GetCurrentIndex() + 1 < mUndo->GetCheckpointCount())
        {
            const std::string title = mUndo->GetRedoTitle();
            mUndo->Redo();
            // After the redo the count includes the record just applied, so its state is found at
            // the same index where the edit loop stored it.
            const size_t applied = static_cast<size_t>(mUndo->GetCurrentIndex() + 1);
            ASSERT_EQ(-1, FirstDifference(states[applied], State()))
                << file << ": redo of \"" << title << "\" from step " << steps[applied];
        }
    }
}
