/*
 * Checks the single record that a render effect component queues per frame: which command it names
 * and how the component's settings are packed into the record's parameters and scale. Switches and
 * choices reach the component through a stored archive entry, while numeric settings are assigned
 * afterwards through its value references. A test then runs a frame and reads the result with
 * EffectRecords(). One test follows the noise effect's time over several frames, as that value
 * depends on the clock as well as on the settings.
 */
#include "engine/processors/RenderEffectProcessor.h"
#include "engine/components/ComponentArchive.h"
#include "engine/components/RenderEffectComponent.h"
#include "engine/core/Archive.h"
#include "tests/processors/DrawingFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace Tvr
{
namespace
{
// Needs at least four characters and ignores what follows them. The copy has the same array type
// as a four-letter literal, so tags held as plain pointers in the case table can go through
// MakeTypeID too.
int32_t Tag(const char* letters)
{
    char exact[5] = {letters[0], letters[1], letters[2], letters[3], '\0'};
    return MakeTypeID(exact);
}

class RenderEffectProcessorTest : public Test::DrawingFixture
{
protected:
    // An effect component whose switches and choices come from a stored entry (they have no setters), the
    // way a scene file gives them.
    Handle<RenderEffectComponent> AddEffect(const Handle<GameObject>& object, int32_t kind,
                                            std::initializer_list<const char*> switchesOn = {},
                                            std::initializer_list<std::pair<const char*, int32_t>> choices = {})
    {
        Handle<RenderEffectComponent> effect = object->AddComponent<RenderEffectComponent>();
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
        const int entry = AddComponentEntry(archive, RenderEffectComponent::kTypeIdentifier, -1);
        archive->AddValue(MakeTypeID("REFT"), entry, kind);
        for (const char* tag : switchesOn)
        {
            // Switches are stored as one byte, but the kind and the choices as 32-bit integers;
            // the type of the argument decides how the value is stored.
            archive->AddValue(Tag(tag), entry, uint8_t{1});
        }
        for (const auto& [tag, value] : choices)
        {
            archive->AddValue(Tag(tag), entry, value);
        }
        // Reading comes last, since a value added to the entry after this would not reach the
        // component.
        effect->Deserialize(archive, entry);
        return effect;
    }

    std::vector<Mesh> EffectRecords()
    {
        std::vector<Mesh> found;
        for (const Mesh& mesh : Drawn())
        {
            // The count of 1 marks an effect record. Choosing by a negative offset instead would
            // lose the records of kinds 13 and -4, whose command is 0.
            if (mesh.vertexCount == 1)
            {
                found.push_back(mesh);
            }
        }
        return found;
    }
};

TEST_F(RenderEffectProcessorTest, EachKindPacksItsSettings)
{
    using Setup = std::function<void(RenderEffectComponent&)>;
    // The initializer lists only refer to their elements. The elements live as long as the cases
    // array they are written in, so copying a Case into a longer-lived container would leave its
    // lists dangling.
    struct Case
    {
        int32_t kind;
        std::initializer_list<const char*> switches;
        std::initializer_list<std::pair<const char*, int32_t>> choices;
        Setup setup;
        // For kinds 1 to 11 the command is the negated kind, but kind 12 uses -18. A kind outside
        // the known range, such as 13 or -4, still queues a record, with command 0.
        int32_t command;
        // A kind with nothing to pack leaves these at 0, 0, 1, 1, as kinds 6 and 7 show.
        float parameters[4];
        // Normally the object's scale, 2 by 3. Kind 4 needs more room than the four parameters
        // give and puts brightness and contrast here; kind 9 also replaces the scale, with 1 and
        // 0.
        float scaleX;
        float scaleY;
    };
    const Setup none = [](RenderEffectComponent&) {};
    const Case cases[] = {
        {1,
         {},
         {},
         [](RenderEffectComponent& e)
         {
             e.GetIntensity() = ValueReference(0.7);
             e.GetThreshold() = ValueReference(0.2);
         },
         -1,
         {0.7f, 0.2f, 1, 1},
         2,
         3},
        {2, {}, {}, [](RenderEffectComponent& e) { e.GetBlurAmount() = ValueReference(4.0); }, -2, {4, 0, 1, 1}, 2, 3},
        {3,
         {"RNBW"},
         {{"RNBT", 3}},
         [](RenderEffectComponent& e)
         {
             e.GetNoiseAlpha() = ValueReference(0.4);
             // A delay this long does not pass within the test, so the time in the last parameter
             // stays at 0 and can be compared with a fixed number.
             e.GetNoiseDelay() = ValueReference(1000.0);
         },
         -3,
         {0.4f, 1, 3, 0},
         2,
         3},
        {4,
         {},
         {},
         [](RenderEffectComponent& e)
         {
             e.GetHue() = ValueReference(0.1);
             e.GetSaturation() = ValueReference(0.2);
             e.GetValue() = ValueReference(0.3);
             e.GetBrightness() = ValueReference(0.4);
             e.GetContrast() = ValueReference(1.5);
         },
         -4,
         {0.1f, 0.2f, 0.3f, 1},
         0.4f,
         1.5f},
        {5,
         {"RDAT"},
         {},
         [](RenderEffectComponent& e)
         {
             e.GetDesaturation() = ValueReference(0.6);
             e.GetDesaturationThreshold() = ValueReference(0.25);
         },
         -5,
         {0.6f, 1, 0.25f, 1},
         2,
         3},
        {6, {}, {}, none, -6, {0, 0, 1, 1}, 2, 3},
        {7, {}, {}, none, -7, {0, 0, 1, 1}, 2, 3},
        {8,
         {},
         {},
         [](RenderEffectComponent& e)
         {
             // The amounts are percentages: 50 and -20 become 0.5 and -0.2, and the second pair is
             // the first one negated.
             e.GetAberrationHorizontal() = ValueReference(50.0);
             e.GetAberrationVertical() = ValueReference(-20.0);
         },
         -8,
         {0.5f, -0.2f, -0.5f, 0.2f},
         2,
         3},
        {9,
         {"RVVG", "RVDS"},
         {},
         [](RenderEffectComponent& e)
         {
             e.GetVhsNoiseBoost() = ValueReference(0.3);
             e.GetVhsTrackingError() = ValueReference(0.6);
             e.GetVhsVignetteFlicker() = ValueReference(0.9);
         },
         -9,
         {0.3f, 0.6f, 0.9f, 1},
         1,
         0},
        {10,
         {},
         {},
         [](RenderEffectComponent& e) { e.GetPixelateGranularity() = ValueReference(8.0); },
         -10,
         {8, 0, 1, 1},
         2,
         3},
        {11,
         {},
         {},
         [](RenderEffectComponent& e)
         {
             e.GetWaveStrength() = ValueReference(0.02);
             e.GetWaveFrequency() = ValueReference(32.0);
             e.GetWaveSpeed() = ValueReference(0.75);
         },
         -11,
         {0.02f, 32, 0.75f, 1},
         2,
         3},
        {12,
         {},
         {{"RSPM", 1}},
         [](RenderEffectComponent& e) { e.GetSphereAmount() = ValueReference(0.3); },
         -18,
         {0.3f, 1, 1, 1},
         2,
         3},
        {12,
         {},
         {},
         [](RenderEffectComponent& e) { e.GetSphereAmount() = ValueReference(0.3); },
         -18,
         {0.3f, 0, 1, 1},
         2,
         3},
        {13, {}, {}, none, 0, {0, 0, 1, 1}, 2, 3},
        {-4, {}, {}, none, 0, {0, 0, 1, 1}, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Handle<GameObject> object = AddObject("Effect");
        object->SetLocalScale(Vector2(2.0f, 3.0f));
        object->SetLayer(5);
        Handle<RenderEffectComponent> effect = AddEffect(object, c.kind, c.switches, c.choices);
        // The setup runs after the stored entry was read, so reading cannot overwrite what the
        // case assigns.
        c.setup(*effect.Get());
        RunFrame();
        const std::vector<Mesh> records = EffectRecords();
        ASSERT_EQ(records.size(), 1u);
        const Mesh& mesh = records.front();
        EXPECT_EQ(mesh.vertexOffset, c.command);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(mesh.parameters[i], c.parameters[i], 1e-6f) << "parameter " << i;
        }
        EXPECT_FLOAT_EQ(mesh.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(mesh.scaleY, c.scaleY);
        EXPECT_EQ(mesh.layer, 5);
        EXPECT_EQ(mesh.textureId, 0);
        EXPECT_EQ(mesh.tint.a, 1.0f);
        EXPECT_EQ(mesh.tint.r, 0.0f);
        EXPECT_EQ(mesh.blendMode, 1);
        EXPECT_EQ(mesh.identifier, 0u);
        // Takes this case's effect out of later frames, where exactly one record is expected.
        object->SetEnabled(false);
    }
}

TEST_F(RenderEffectProcessorTest, RecordSitsAtThePivotAndSkipsDisabledAndEmptyEffects)
{
    Handle<GameObject> object = AddObject("Effect");
    AddEffect(object, 6);
    object->SetLocalPosition(Vector2(10.0f, 20.0f));
    // The pivot offset turns with the object: at 90 degrees (1, 0) becomes (0, -1), so the record
    // lands at (10, 20) + (0, -1) = (10, 19).
    object->SetOffsetFromPivot(Vector2(1.0f, 0.0f));
    object->SetLocalRotation(90.0f);
    Handle<GameObject> off = AddObject("No effect");
    // Kind 0 means no effect and queues nothing, unlike an unknown kind, which queues command 0.
    AddEffect(off, 0);
    RunFrame();
    ASSERT_EQ(EffectRecords().size(), 1u);
    EXPECT_NEAR(EffectRecords()[0].x, 10.0f, 1e-5f);
    EXPECT_NEAR(EffectRecords()[0].y, 19.0f, 1e-5f);
    EXPECT_EQ(EffectRecords()[0].rotation, 90.0f);

    object->SetEnabled(false);
    RunFrame();
    EXPECT_TRUE(EffectRecords().empty());
}

TEST_F(RenderEffectProcessorTest, NoiseTimeMovesOnlyAfterTheDelay)
{
    Handle<GameObject> object = AddObject("Noise");
    Handle<RenderEffectComponent> noise = AddEffect(object, 3);
    noise->GetNoiseDelay() = ValueReference(0.5);
    // Frames are 0.25 s apart: the time changes every third frame, once more than 0.5 s has passed.
    std::vector<float> times;
    // Seven frames have six steps between them, so a change every third frame is seen exactly
    // twice, whichever frame it starts on. Were reaching 0.5 s enough, it would come every second
    // frame and be seen three times.
    for (int frame = 0; frame < 7; ++frame)
    {
        RunFrame();
        times.push_back(EffectRecords().at(0).parameters[3]);
    }
    int changes = 0;
    for (size_t i = 1; i < times.size(); ++i)
    {
        if (times[i] != times[i - 1])
        {
            // The time jumps by the whole span since the last change, three frames or 0.75 s, and
            // not by one frame's 0.25 s.
            EXPECT_GT(times[i] - times[i - 1], 0.5f);
            ++changes;
        }
    }
    EXPECT_EQ(changes, 2);
}
} // namespace
} // namespace Tvr
