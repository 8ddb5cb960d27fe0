/*
 * Checks particle emitters by stepping them by hand and by running whole scene frames. The
 * simulation tests mostly go through Step, which resolves the settings into constants, seeds the
 * slots if that is due and then advances them, so each test picks its own step length. The linked,
 * drawing and pivot tests run frames at the fixture's step of 0.1 and read the emitter or the draw
 * list afterwards. The archive tests also build entries by hand to reach clamped, missing and
 * older values. The editor tests reuse the helpers on an editor root, where the selection decides
 * which emitters play.
 */
#include "engine/components/ParticleComponent.h"
#include "engine/core/Archive.h"
#include "engine/processors/ParticleProcessor.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/SelectionManager.h"
#include "tests/particles/ParticleFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
using Constants = ParticleComponent::EmitterConstants;
// Stride of the flat record buffer: value j of record i is at i * kFloats + j. The tests read the
// colour from values 4 to 7, red to alpha.
constexpr int kFloats = ParticleComponent::kFloatsPerInstance;

class ParticleTest : public ParticleFixture
{
protected:
    // Each call adds a new object, so a test may ask for several emitters under one name without
    // them sharing state.
    Handle<ParticleComponent> Emitter(const char* name = "emitter")
    {
        Handle<GameObject> object = AddObject(name);
        return object->AddComponent<ParticleComponent>();
    }

    // Resolves, allocates and advances as the processor does, and returns the records written.
    std::vector<float> Step(ParticleComponent& emitter, float dt, Constants* used = nullptr)
    {
        Constants constants;
        emitter.ResolveConstants({0.0f, 0.0f}, constants);
        // Must come before Advance, which works on the slots seeded here. The result is ignored
        // because later calls have no seeding due and are just as valid.
        emitter.AllocateParticles(constants);
        // Sized for the maximum, since the live count is known only after the advance. The fill of
        // -1 makes a record that was never written stand out from a real colour or size.
        std::vector<float> out(static_cast<size_t>(emitter.GetMaxParticles()) * kFloats, -1.0f);
        emitter.Advance(dt, constants, out.data());
        // Cuts the buffer to the live records, so a test can compare whole vectors or check the
        // size.
        out.resize(static_cast<size_t>(emitter.GetLiveCount()) * kFloats);
        if (used != nullptr)
        {
            *used = constants;
        }
        return out;
    }

    // A particle draw is told from ordinary meshes by the command number held in vertexOffset.
    // Gives the first one or null, and points into the draw list, so the tests fetch it again
    // after running a frame.
    const Mesh* ParticleCommand() const
    {
        for (const Mesh& mesh : mRoot->GetRenderContext()->GetDrawList())
        {
            if (mesh.vertexOffset == static_cast<int32_t>(RenderCommands::Particles))
            {
                return &mesh;
            }
        }
        return nullptr;
    }

    // Counts them all, to catch an emitter that queues a second draw, which the search for the
    // first one would not notice.
    int ParticleCommandCount() const
    {
        const auto& list = mRoot->GetRenderContext()->GetDrawList();
        return static_cast<int>(std::count_if(list.begin(), list.end(),
                                              [](const Mesh& mesh)
                                              { return mesh.vertexOffset == int32_t(RenderCommands::Particles); }));
    }
};

// The tolerance is relative for large values and absolute for small ones: 5e-4 for an expected 50,
// but 1e-5 for an expected 0.2 or 0.
void ExpectClose(float actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-5 * std::max(1.0, std::fabs(expected))) << what;
}

// [SECTION] Simulation

TEST_F(ParticleTest, BirthsAndStepsMatchTheIndependentReference)
{
    // The reference holds blocks: a header with a kind and a row count, then that many lines of
    // numbers. An "advance" block makes the emitter take a step, a "reseed" block describes the
    // slots as they are.
    std::ifstream file(TVR_TEST_DATA_DIR "/particle_reference.txt");
    ASSERT_TRUE(file.good());
    Handle<ParticleComponent> emitter = Emitter();
    ParticleComponent& e = *emitter.Get();
    e.SetMaxParticles(8);
    // Six active particles in eight slots, so the reference also covers slots that lie above the
    // active count.
    e.GetActiveParticles() = ValueReference(6.0);
    e.GetSpawnRangeX() = ValueReference(4.0);
    e.GetSpawnRangeY() = ValueReference(2.0);
    e.GetVelocityX() = ValueReference(3.0);
    e.GetVelocityY() = ValueReference(50.0);
    e.GetVelocityRangeX() = ValueReference(5.0);
    e.GetVelocityRangeY() = ValueReference(10.0);
    e.GetForceX() = ValueReference(0.0);
    e.GetForceY() = ValueReference(-20.0);
    e.GetDrag() = ValueReference(0.5);
    e.GetRotation() = ValueReference(10.0);
    e.GetRotationRange() = ValueReference(20.0);
    e.GetSpin() = ValueReference(90.0);
    e.GetSpinRange() = ValueReference(30.0);
    e.GetScale() = ValueReference(1.0);
    e.GetScaleRange() = ValueReference(0.25);
    e.GetScaleRate() = ValueReference(0.1);
    // Lives lie between 0.2 and 0.4, so the four steps of 0.1 include deaths and new births, not
    // motion alone.
    e.GetLifetime() = ValueReference(0.3);
    e.GetLifetimeRange() = ValueReference(0.1);
    e.SetStartColor(Color(1, 0, 0, 1));
    e.SetGradient({Color(0, 1, 0, 1)});
    e.SetEndColor(Color(0, 0, 1, 0));
    // Set before the slots are seeded, because the births draw their random values from this
    // state. Another order of draws in the emitter would change the values compared below.
    e.SetRandomState(0x12345678u);

    Constants constants;
    // Resolved once and used for all steps, with an origin off zero so that a birth that ignores
    // the origin shows up.
    e.ResolveConstants({10.0f, -5.0f}, constants);
    ASSERT_TRUE(e.AllocateParticles(constants));
    std::vector<float> out(8 * kFloats);
    int steps = 0;
    std::string line;
    while (std::getline(file, line))
    {
        // Blank lines and remarks are skipped only between blocks. Inside a block each line is
        // taken as a row.
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        std::istringstream header(line);
        std::string kind;
        int rows = 0;
        header >> kind >> rows;
        if (kind == "advance")
        {
            // Uses the same step as the reference. The live count is checked first, because the
            // rows are compared by index and one particle more or less would shift them.
            e.Advance(0.1f, constants, out.data());
            ++steps;
            ASSERT_EQ(e.GetLiveCount(), rows);
        }
        else
        {
            ASSERT_EQ(kind, "reseed");
            // The row count of a reseed block is the number of slots, live or not.
            ASSERT_EQ(static_cast<int>(e.GetParticles().size()), rows);
        }
        for (int row = 0; row < rows; ++row)
        {
            ASSERT_TRUE(std::getline(file, line));
            std::istringstream values(line);
            SCOPED_TRACE(kind + " " + std::to_string(steps) + " row " + std::to_string(row));
            // Advance rows are compared with the written records, reseed rows with the particle
            // itself read as consecutive floats. The first 11 members of Particle must therefore
            // stay floats in the order of the reference.
            const float* actual =
                kind == "advance" ? out.data() + row * kFloats : reinterpret_cast<const float*>(&e.GetParticles()[row]);
            const int count = kind == "advance" ? kFloats : 11;
            for (int i = 0; i < count; ++i)
            {
                double expected = 0.0;
                values >> expected;
                ExpectClose(actual[i], expected, "value");
            }
        }
    }
    // Without this count, a reference file with no blocks would pass with nothing compared.
    EXPECT_EQ(steps, 4);
}

TEST_F(ParticleTest, DefaultEmitterStartsWithPreWarmedParticlesOfEveryAge)
{
    Handle<ParticleComponent> emitter = Emitter();
    ParticleComponent& e = *emitter.Get();
    EXPECT_EQ(e.GetMaxParticles(), 128);
    EXPECT_EQ(e.GetPlayState(), ParticleComponent::Playing);
    EXPECT_EQ(e.GetBlending(), 1);
    EXPECT_NE(e.GetRandomState(), 0u);
    // A step of 0 adds no age, so the ages found below come from the seeding itself.
    const std::vector<float> records = Step(e, 0.0f);
    ASSERT_EQ(e.GetLiveCount(), 128);
    std::set<float> ages;
    for (const ParticleComponent::Particle& p : e.GetParticles())
    {
        EXPECT_GE(p.lifetime, 1.5f);
        EXPECT_LE(p.lifetime, 2.5f);
        EXPECT_GE(p.age, 0.0f);
        EXPECT_LT(p.age, p.lifetime);
        EXPECT_GE(p.scale, 0.375f);
        EXPECT_LE(p.scale, 0.625f);
        // Aged under gravity from a start of 120 +- 40 upwards.
        EXPECT_NEAR(p.velocityY, 120.0f - 160.0f * p.age, 40.0f + 1e-3f);
        ages.insert(p.age);
    }
    // Without pre-warming all ages would be 0 and the set would hold one value. Asking for more
    // than 100 of 128 leaves room for a few equal ages.
    EXPECT_GT(ages.size(), 100u) << "pre-warmed: ages spread over the lives";
    // White, fading to transparent white over the life.
    for (int i = 0; i < 128; ++i)
    {
        const ParticleComponent::Particle& p = e.GetParticles()[i];
        EXPECT_FLOAT_EQ(records[i * kFloats + 4], 1.0f);
        // Alpha falls in a straight line from 1 to 0: a particle aged 0.5 in a life of 2 has 0.75.
        // Record i can be paired with slot i because all 128 slots are live.
        EXPECT_NEAR(records[i * kFloats + 7], 1.0f - p.age / p.lifetime, 1e-5f);
    }
}

TEST_F(ParticleTest, LoopOffDrainsToZeroAndDragKeepsEightyPercent)
{
    Handle<ParticleComponent> emitter = Emitter();
    ParticleComponent& e = *emitter.Get();
    e.SetLoop(false);
    e.GetLifetime() = ValueReference(1.0);
    e.GetLifetimeRange() = ValueReference(0.0);
    // Seeds the burst. With a life of exactly 1.0 for all, the steps below decide when every
    // particle dies at once.
    Step(e, 0.0f);
    EXPECT_EQ(e.GetLiveCount(), 128) << "one burst of the count";
    for (const ParticleComponent::Particle& p : e.GetParticles())
    {
        EXPECT_EQ(p.age, 0.0f) << "no pre-warm without loop";
    }
    Step(e, 0.5f);
    EXPECT_EQ(e.GetLiveCount(), 128);
    // The ages reach 0.5 + 0.6 = 1.1, beyond the life of 1.0, so all 128 die in this one step and
    // their positions are listed together.
    Step(e, 0.6f);
    EXPECT_EQ(e.GetLiveCount(), 0);
    EXPECT_EQ(e.GetDeathPositions().size(), 128u);
    // The list of deaths covers one step only, so a step without deaths leaves it empty.
    Step(e, 0.1f);
    EXPECT_EQ(e.GetLiveCount(), 0) << "never born again";
    EXPECT_TRUE(e.GetDeathPositions().empty()) << "a death is reported once";

    // Drag 2 at a step of 0.1 keeps 80 % of the velocity; drag 0 leaves it to the force alone.
    for (const double drag : {2.0, 0.0})
    {
        SCOPED_TRACE(drag);
        Handle<ParticleComponent> dragged = Emitter("dragged");
        dragged->GetForceY() = ValueReference(0.0);
        dragged->GetDrag() = ValueReference(drag);
        // Particles start at age 0 and live at least 1.5, so none is replaced during the step of
        // 0.1, and slot i holds the same particle in both readings.
        dragged->SetPreWarm(false);
        Step(*dragged.Get(), 0.0f);
        std::vector<float> before;
        for (const ParticleComponent::Particle& p : dragged->GetParticles())
        {
            before.push_back(p.velocityY);
        }
        Step(*dragged.Get(), 0.1f);
        for (size_t i = 0; i < before.size(); ++i)
        {
            // The factor is 1 - drag * step: 1 - 2 * 0.1 = 0.8, so a velocity of 120 becomes 96.
            // The vertical force is zero, so nothing else changes it.
            EXPECT_NEAR(dragged->GetParticles()[i].velocityY, before[i] * (drag > 0 ? 0.8f : 1.0f), 1e-3f);
        }
    }
}

TEST_F(ParticleTest, LoweringActiveParticlesLetsTheOthersLiveOut)
{
    Handle<ParticleComponent> emitter = Emitter();
    ParticleComponent& e = *emitter.Get();
    e.GetActiveParticles() = ValueReference(100.0);
    // Every life is now the default 2.0 exactly, which makes the long step below certain to
    // outlast all of them. The pre-warmed ages still differ.
    e.GetLifetimeRange() = ValueReference(0.0);
    Step(e, 0.0f);
    EXPECT_EQ(e.GetHighWaterCount(), 100);
    e.GetActiveParticles() = ValueReference(10.0);
    Constants constants;
    e.ResolveConstants({0, 0}, constants);
    // The new count takes effect through resolved constants, so the change is looked for there
    // before the next step adopts it.
    EXPECT_TRUE(e.ActiveCountChanged(constants));
    // So short a step lets only the oldest particles die. Lowering the count stops rebirths in
    // slots 10 and up but removes nothing.
    Step(e, 0.01f);
    EXPECT_GT(e.GetLiveCount(), 10) << "particles 10 to 99 live out their lives";
    // A step of a whole life ends every particle. The slots below 10 are filled again and the
    // others stay empty.
    Step(e, 2.0f);
    EXPECT_EQ(e.GetLiveCount(), 10);
    EXPECT_EQ(e.GetHighWaterCount(), 10) << "the high-water count shrinks as they die";
}

TEST_F(ParticleTest, ColourFollowsTwoToTenStops)
{
    // The loop takes the first 0 to 9 entries. The run with 9 is one more than the emitter
    // accepts, to show the cap.
    const Color palette[] = {{1, 0, 0, 1}, {0, 1, 0, 1},    {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1},
                             {1, 0, 1, 1}, {.5, .5, .5, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {.2, .4, .6, .8}};
    for (int gradient = 0; gradient <= 9; ++gradient)
    {
        SCOPED_TRACE(gradient);
        Handle<ParticleComponent> emitter = Emitter();
        ParticleComponent& e = *emitter.Get();
        e.SetLoop(false);
        // One particle, born at age 0 and living 1.0, so its age equals the length of the second
        // step.
        e.GetActiveParticles() = ValueReference(1.0);
        e.GetLifetime() = ValueReference(1.0);
        e.GetLifetimeRange() = ValueReference(0.0);
        e.SetStartColor(Color(0.25f, 0.25f, 0.25f, 1.0f));
        e.SetEndColor(Color(0.75f, 0.75f, 0.75f, 0.0f));
        e.SetGradient(std::vector<Color>(palette, palette + gradient));
        Constants constants;
        Step(e, 0.0f, &constants);
        // The start and end colours are stops as well, so 0 gradient colours give 2 stops, and 8
        // or 9 give 10.
        const int used = std::min(gradient, 8);
        ASSERT_EQ(constants.stopCount, used + 2) << "at most 8 gradient colours";
        // Midway between two stops: age (k + 0.5) / (stops - 1).
        const int k = used / 2;
        // With 3 gradient colours there are 5 stops and k is 1, so the age is 1.5 / 4 = 0.375,
        // midway between stops 1 and 2 at 0.25 and 0.5.
        const float age = (static_cast<float>(k) + 0.5f) / static_cast<float>(used + 1);
        const std::vector<float> records = Step(e, age);
        ASSERT_EQ(records.size(), static_cast<size_t>(kFloats));
        // The stops are read from the resolved constants, not from palette, so start, end and
        // dropped colours need no special case here.
        const Color a = constants.stops[k];
        const Color b = constants.stops[k + 1];
        EXPECT_NEAR(records[4], (a.r + b.r) / 2, 1e-4f);
        EXPECT_NEAR(records[5], (a.g + b.g) / 2, 1e-4f);
        EXPECT_NEAR(records[6], (a.b + b.b) / 2, 1e-4f);
        EXPECT_NEAR(records[7], (a.a + b.a) / 2, 1e-4f);
    }
    // One gradient colour: at half its life a particle has exactly that colour.
    Handle<ParticleComponent> emitter = Emitter();
    emitter->SetLoop(false);
    emitter->GetLifetime() = ValueReference(1.0);
    emitter->GetLifetimeRange() = ValueReference(0.0);
    // The three stops lie at 0, 0.5 and 1, so the step of 0.5 lands on the middle one and nothing
    // is blended. All particles have the same age, so record 0 stands for them.
    emitter->SetGradient({Color(0.1f, 0.2f, 0.3f, 0.4f)});
    Step(*emitter.Get(), 0.0f);
    const std::vector<float> records = Step(*emitter.Get(), 0.5f);
    EXPECT_NEAR(records[4], 0.1f, 1e-6f);
    EXPECT_NEAR(records[5], 0.2f, 1e-6f);
    EXPECT_NEAR(records[6], 0.3f, 1e-6f);
    EXPECT_NEAR(records[7], 0.4f, 1e-6f);
}

TEST_F(ParticleTest, SameSeedSameParticlesAndStopBirthsNothing)
{
    Handle<ParticleComponent> a = Emitter("a");
    Handle<ParticleComponent> b = Emitter("b");
    // Both states are set before the first step, which makes the births.
    a->SetRandomState(99);
    b->SetRandomState(99);
    const std::vector<float> first = Step(*a.Get(), 0.05f);
    // Compares every float exactly. Equal states must lead to the same draws in the same order, at
    // birth as well as in the later steps.
    EXPECT_EQ(first, Step(*b.Get(), 0.05f));
    EXPECT_EQ(Step(*a.Get(), 0.3f), Step(*b.Get(), 0.3f));
    b->SetRandomState(0);
    EXPECT_NE(b->GetRandomState(), 0u) << "a zero state is refused";

    // Stopping also asks for a fresh seeding, which stays pending until the emitter plays again.
    // That is why AllocateParticles returns false here and true after Play.
    a->Stop();
    Constants constants;
    a->ResolveConstants({0, 0}, constants);
    EXPECT_FALSE(a->AllocateParticles(constants)) << "a stopped emitter keeps its request";
    EXPECT_TRUE(a->GetReseedRequested());
    // Thirty steps of 0.1 make 3 seconds, more than the longest default life of 2.5, so no
    // particle from before the stop can remain.
    for (int i = 0; i < 30; ++i)
    {
        // With a null record pointer the emitter only simulates and writes nothing.
        a->Advance(0.1f, constants, nullptr);
    }
    EXPECT_EQ(a->GetLiveCount(), 0) << "no births while stopped";
    a->Play();
    EXPECT_TRUE(a->AllocateParticles(constants));
    EXPECT_EQ(a->GetLiveCount(), 128);
}

// [SECTION] Linked emitters

TEST_F(ParticleTest, LinkedEmitterIsBornFromTheSourceDeathsOncePerSerial)
{
    Handle<GameObject> sourceObject = AddObject("source");
    sourceObject->SetPosition({50.0f, 0.0f});
    Handle<ParticleComponent> a = sourceObject->AddComponent<ParticleComponent>();
    a->SetLoop(false);
    a->GetActiveParticles() = ValueReference(4.0);
    // At a frame step of 0.1 the ages are 0.1, 0.2 and 0.3, so all four particles die together in
    // the third frame.
    a->GetLifetime() = ValueReference(0.25);
    a->GetLifetimeRange() = ValueReference(0.0);
    Handle<ParticleComponent> b = Emitter("linked");
    b->GetActiveParticles() = ValueReference(3.0);
    // Long enough that no particle of B dies during the test and frees a slot.
    b->GetLifetime() = ValueReference(10.0);
    // The link names the object by its persistent identifier, and the processor finds the emitter
    // from it in each frame.
    b->GetLinkReference()->SetValue(sourceObject->GetPersistentIdentifier());

    RunFrames(1);
    EXPECT_EQ(a->GetLiveCount(), 4);
    EXPECT_EQ(b->GetLiveCount(), 0) << "a linked emitter starts empty";
    RunFrames(2);
    EXPECT_EQ(a->GetLiveCount(), 0);
    EXPECT_EQ(a->GetDeathPositions().size(), 4u);
    // In the same frame (A runs first), three free slots below B's count take three of A's four death points.
    EXPECT_EQ(b->GetLiveCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const ParticleComponent::Particle& p = b->GetParticles()[i];
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_GT(p.positionX, 40.0f) << "born where A's particles died";
    }
    // B notes the serial of the advance whose deaths it took. Equal serials mean that nothing new
    // is waiting until A advances again.
    EXPECT_EQ(b->GetConsumedSerial(), a->GetAdvanceSerial());
    // The same serial is not taken twice.
    Constants constants;
    b->ResolveConstants({0, 0}, constants);
    constants.linked = a;
    b->Advance(0.0f, constants, nullptr);
    EXPECT_EQ(b->GetLiveCount(), 3);
}

// [SECTION] Archive and fields

TEST_F(ParticleTest, ArchiveRoundTripAndBadValues)
{
    // Most values set here differ from the defaults, so a field lost on the way shows up as its
    // default after reading. Pre-warm is left alone to show that a default survives too.
    Handle<ParticleComponent> written = Emitter();
    written->SetMaxParticles(300);
    written->GetActiveParticles() = ValueReference(77.0);
    written->SetBlending(2);
    written->SetLoop(false);
    written->SetReduceOverdraw(true);
    written->GetDrag() = ValueReference(1.5);
    written->GetScale() = ValueReference(2.0);
    written->SetGradient({Color(0.1f, 0.2f, 0.3f, 0.4f), Color(0.5f, 0.6f, 0.7f, 0.8f)});
    written->SetImage(AddImage("spark.png", 16, 255, 255, 255, 255));
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // The parent -1 puts the entry at the top level. The returned index is what Deserialize needs
    // to find it, and a negative one means that nothing was written.
    const int entry = written->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    Handle<ParticleComponent> read = Emitter("read");
    read->Deserialize(archive, entry);
    EXPECT_EQ(read->GetMaxParticles(), 300);
    EXPECT_EQ(read->GetActiveParticles().GetLiteral(), 77.0);
    EXPECT_EQ(read->GetBlending(), 2);
    EXPECT_FALSE(read->GetLoop());
    EXPECT_TRUE(read->GetPreWarm());
    EXPECT_TRUE(read->GetReduceOverdraw());
    EXPECT_EQ(read->GetDrag().GetLiteral(), 1.5);
    EXPECT_EQ(read->GetScale().GetLiteral(), 2.0);
    ASSERT_EQ(read->GetGradient().size(), 2u);
    EXPECT_EQ(read->GetGradient()[1].g, 0.6f);
    // The same object, not an equal copy: the archived path leads back to the image in the
    // instance's database.
    EXPECT_EQ(read->GetImage().Get(), written->GetImage().Get());
    // Loaded settings take effect by a fresh seeding, so particles made under the old settings do
    // not live on.
    EXPECT_TRUE(read->GetReseedRequested());

    struct Row
    {
        // Each row gives the archived maximum and the number of colour entries, then what the
        // emitter should hold after reading them.
        const char* name;
        int32_t max;
        int gradientChildren;
        int32_t expectedMax;
        size_t expectedGradient;
    };
    const Row rows[] = {
        {"max 0 is clamped up", 0, 0, 1, 0},
        {"max above the limit is clamped down", 50000, 0, 20000, 0},
        {"more than 8 gradient colours keep the first 8", 64, 11, 64, 8},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Handle<Archive> bad(ObjectTracker::CreateObject<Archive>(mPool));
        // A bare parent entry. What the test does not add below it is missing from the archive and
        // takes its default.
        const int part = bad->AddValue(MakeTypeID("PART"), -1, uint8_t{0});
        bad->AddValue(MakeTypeID("PMAX"), part, row.max);
        const int gradient = bad->AddValue(MakeTypeID("PGRD"), part, uint8_t{0});
        for (int i = 0; i < row.gradientChildren; ++i)
        {
            // Red carries the entry's number, so the test can tell which colours were kept and not
            // only how many.
            const float colour[4] = {static_cast<float>(i), 0, 0, 1};
            bad->AddValue(MakeTypeID("PGCL"), gradient, colour);
        }
        // A child too short for a colour is passed over.
        bad->AddValue(MakeTypeID("PGCL"), gradient, uint16_t{7});
        Handle<ParticleComponent> e = Emitter("bad");
        e->Deserialize(bad, part);
        EXPECT_EQ(e->GetMaxParticles(), row.expectedMax);
        // In the rows without colours the short entry is the only one, so a size of 0 shows that
        // it added nothing.
        ASSERT_EQ(e->GetGradient().size(), row.expectedGradient);
        if (row.expectedGradient == 8)
        {
            EXPECT_EQ(e->GetGradient()[7].r, 7.0f);
        }
        EXPECT_EQ(e->GetLifetime().GetLiteral(), 2.0) << "missing entries take their defaults";
        EXPECT_EQ(e->GetScale().GetLiteral(), 0.5) << "older form: 16 pixels of the 32-pixel SoftDot";
    }
    // An active count above the maximum is clamped when resolved, not stored.
    Handle<ParticleComponent> e = Emitter("over");
    // The maximum is still 128. Keeping 500 in the setting means that a maximum raised later can
    // let more particles live, and a negative count resolves to 0.
    e->GetActiveParticles() = ValueReference(500.0);
    Constants constants;
    e->ResolveConstants({0, 0}, constants);
    EXPECT_EQ(constants.count, 128);
    EXPECT_EQ(e->GetActiveParticles().GetLiteral(), 500.0);
    e->GetActiveParticles() = ValueReference(-3.0);
    e->ResolveConstants({0, 0}, constants);
    EXPECT_EQ(constants.count, 0);
}

TEST_F(ParticleTest, OlderScaleIsConvertedToImageWidths)
{
    // Registered before the emitter is read, because the conversion divides by the image's width.
    AddImage("dot64.png", 64, 255, 255, 255, 255);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int part = archive->AddValue(MakeTypeID("PART"), -1, uint8_t{0});
    const ValueReference scale(32.0);
    const ValueReference range(8.0);
    archive->AddValue(MakeTypeID("PSCL"), part, scale.SerializeToInfo());
    archive->AddValue(MakeTypeID("PSCS"), part, range.SerializeToInfo());
    // The length 10 counts the nine characters and the closing zero.
    archive->Add(MakeTypeID("PTPI"), part, "dot64.png", 10, true);
    Handle<ParticleComponent> e = Emitter();
    e->Deserialize(archive, part);
    // The archived sizes are in pixels and become multiples of the image width: 32 / 64 = 0.5, and
    // the range 8 / 64 = 0.125.
    EXPECT_DOUBLE_EQ(e->GetScale().GetLiteral(), 0.5);
    EXPECT_DOUBLE_EQ(e->GetScaleRange().GetLiteral(), 0.125);
    EXPECT_DOUBLE_EQ(e->GetScaleRate().GetLiteral(), 0.0);
}

TEST_F(ParticleTest, OlderScaleWaitsForAnImageStillLoading)
{
    // An image still on its way: no pixels yet, load pending.
    Handle<ImageAsset> late = AssetDatabase::ForPool(mPool)->CreateAsset<ImageAsset>("pending.png");
    late->SetLoadPending(true);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int part = archive->AddValue(MakeTypeID("PART"), -1, uint8_t{0});
    archive->AddValue(MakeTypeID("PSCL"), part, ValueReference(32.0).SerializeToInfo());
    archive->Add(MakeTypeID("PTPI"), part, "pending.png", 12, true);
    Handle<ParticleComponent> e = Emitter();
    e->Deserialize(archive, part);
    ASSERT_EQ(e->GetImage().Get(), late.Get());
    EXPECT_EQ(e->GetScale().GetLiteral(), 32.0) << "not divided by a width that is not known yet";
    // The pixels are set before the pending flag is cleared, so the width of 64 is known once the
    // image counts as loaded.
    late->SetRawData(new uint8_t[64 * 64 * 4](), 64, 64, 4);
    late->SetLoadPending(false);
    // The waiting conversion is made in the course of a frame, here 32 / 64 = 0.5.
    RunFrames(1);
    EXPECT_DOUBLE_EQ(e->GetScale().GetLiteral(), 0.5);
}

// [SECTION] Processor and drawing

TEST_F(ParticleTest, ProcessorWritesTheInstanceBlockAndQueuesOneCommand)
{
    Handle<GameObject> object = AddObject("fountain");
    object->SetPosition({20.0f, 30.0f});
    object->SetLayer(7);
    Handle<ParticleComponent> e = object->AddComponent<ParticleComponent>();
    e->SetReduceOverdraw(true);
    e->SetBlending(2);
    RunFrames(1);
    RenderContext& context = *mRoot->GetRenderContext().Get();
    // Kept as a number because the block is looked up once more after the component has been
    // removed.
    const uint64_t id = e->GetUniqueID();
    const int block = context.GetVertexOffsetForMesh(id);
    ASSERT_GE(block, 0);
    // The block has room for the maximum, while the draw command below counts the live particles
    // only.
    EXPECT_EQ(context.GetVertexCountForMesh(id), 128);
    ASSERT_EQ(ParticleCommandCount(), 1) << "one instanced draw per emitter";
    const Mesh& mesh = *ParticleCommand();
    EXPECT_EQ(mesh.vertexCount, e->GetLiveCount());
    // vertexOffset already holds the command number, so the start of the block travels in
    // identifier.
    EXPECT_EQ(mesh.identifier, static_cast<uint64_t>(block));
    EXPECT_EQ(mesh.layer, 7);
    EXPECT_EQ(mesh.blendMode, 2);
    // Parameter 0 carries the request for reduced overdraw.
    EXPECT_EQ(mesh.parameters[0], 1.0f);
    // No image: the built-in "SoftDot" and its pixel size.
    const Handle<RenderContext>& render = mRoot->GetRenderContext();
    EXPECT_EQ(mesh.textureId, render->GetTextureHandle(render->GetSoftDotTexture()));
    EXPECT_GT(mesh.scaleX, 0.0f);
    // The records are the live particles, around the emitter's origin.
    const RenderContext::Vertex& first = context.GetVertexArray()[static_cast<size_t>(block)];
    EXPECT_NEAR(first.x, e->GetParticles()[0].positionX, 1e-4f);
    EXPECT_NEAR(first.x, 20.0f, 200.0f);

    // Raising the maximum gives the emitter a new block of the new size, re-seeded at once.
    e->SetMaxParticles(300);
    RunFrames(1);
    EXPECT_EQ(context.GetVertexCountForMesh(id), 300);
    EXPECT_EQ(e->GetParticles().size(), 300u);
    // A disabled object is neither advanced nor drawn; with rewind it starts afresh when enabled.
    e->SetRewindWhenDisabled(true);
    object->SetEnabled(false);
    RunFrames(1);
    EXPECT_EQ(ParticleCommandCount(), 0);
    // The request is made while the object is disabled and stays pending, as nothing is seeded
    // until the object runs again.
    EXPECT_TRUE(e->GetReseedRequested());
    object->SetEnabled(true);
    RunFrames(1);
    EXPECT_FALSE(e->GetReseedRequested());
    EXPECT_EQ(ParticleCommandCount(), 1);
    // With an image, its texture and size are used.
    e->SetImage(AddImage("spark.png", 32, 255, 0, 0, 255));
    RunFrames(1);
    // This is the image's width in pixels. The emitter's own scale is not multiplied in here.
    EXPECT_EQ(ParticleCommand()->scaleX, 32.0f);
    // Shutting the emitter down gives its block back.
    object->RemoveComponent(Handle<GameComponent>(e.Get()));
    // The test lets go of its own handle too, and the lookup then finds no block and gives -1.
    e.Clear();
    EXPECT_EQ(context.GetVertexOffsetForMesh(id), -1);
}
TEST_F(ParticleTest, EmitterOriginTurnsThePivotOffsetWithTheObject)
{
    // Still particles with no spawn range are born exactly at the origin; a 90 degree turn takes the
    // offset (10, 0) to (0, -10) and a scale of 2 doubles it first.
    struct Case
    {
        float rotation;
        Vector2 scale;
        Vector2 expected;
    };
    // In the last row the offset 10 is doubled to 20 and turned by 180 degrees to -20, so the
    // origin is at 100 - 20 = 80. Turning first would give the same here only because x stays on
    // its axis.
    const Case cases[] = {
        {0.0f, {1.0f, 1.0f}, {110.0f, 0.0f}},
        {90.0f, {1.0f, 1.0f}, {100.0f, -10.0f}},
        {-90.0f, {1.0f, 1.0f}, {100.0f, 10.0f}},
        {180.0f, {2.0f, 1.0f}, {80.0f, 0.0f}},
    };
    for (const Case& test : cases)
    {
        Handle<GameObject> object = AddObject("pivoted");
        object->SetPosition({100.0f, 0.0f});
        object->SetRotation(test.rotation);
        object->SetScale(test.scale);
        object->SetOffsetFromPivot({10.0f, 0.0f});
        // Set again after the pivot offset, so the expected origins count from (100, 0) whatever
        // setting the offset does to the position.
        object->SetPosition({100.0f, 0.0f});
        Handle<ParticleComponent> e = object->AddComponent<ParticleComponent>();
        // A pre-warmed particle would be aged at once. Together with zero velocity and force, this
        // leaves the particle at its birthplace after the frame's step.
        e->SetPreWarm(false);
        e->GetSpawnRangeX() = ValueReference(0.0);
        e->GetSpawnRangeY() = ValueReference(0.0);
        e->GetVelocityX() = ValueReference(0.0);
        e->GetVelocityY() = ValueReference(0.0);
        e->GetVelocityRangeX() = ValueReference(0.0);
        e->GetVelocityRangeY() = ValueReference(0.0);
        e->GetForceX() = ValueReference(0.0);
        e->GetForceY() = ValueReference(0.0);
        RunFrames(1);
        ASSERT_GT(e->GetLiveCount(), 0);
        const ParticleComponent::Particle& p = e->GetParticles()[0];
        EXPECT_NEAR(p.positionX, test.expected.x, 1e-3f) << "rotation " << test.rotation;
        EXPECT_NEAR(p.positionY, test.expected.y, 1e-3f) << "rotation " << test.rotation;
        // Leaves the scene without this emitter before the next case adds its own.
        mScene->RemoveObject(object);
    }
}

// [SECTION] The editor's preview

#if TVR_EDITOR_BUILD
class ParticleEditorTest : public ParticleTest
{
protected:
    // Replaces the player start of the base fixture, so only one root is made. The inherited
    // TearDown releases it.
    void SetUp() override { Start(true); }
};

TEST_F(ParticleEditorTest, PreviewFollowsTheSelectionAndLinkedEmitters)
{
    Handle<GameObject> source = AddObject("source");
    Handle<ParticleComponent> a = source->AddComponent<ParticleComponent>();
    Handle<GameObject> follower = AddObject("follower");
    Handle<ParticleComponent> b = follower->AddComponent<ParticleComponent>();
    // B follows A through the link, while C has no tie to either and shows what happens to
    // emitters outside the preview.
    b->GetLinkReference()->SetValue(source->GetPersistentIdentifier());
    Handle<GameObject> other = AddObject("other");
    Handle<ParticleComponent> c = other->AddComponent<ParticleComponent>();
    Handle<SelectionManager> selection = mRoot->GetSelectionManager();
    ASSERT_TRUE(selection.Valid());

    RunFrames(1);
    EXPECT_EQ(a->GetPlayState(), ParticleComponent::Paused) << "nothing selected: every emitter holds still";
    EXPECT_EQ(c->GetPlayState(), ParticleComponent::Paused);

    selection->SetSelection(source);
    RunFrames(1);
    EXPECT_EQ(a->GetPlayState(), ParticleComponent::Playing);
    EXPECT_EQ(b->GetPlayState(), ParticleComponent::Paused) << "the linked emitter joins from the next frame";
    RunFrames(1);
    EXPECT_EQ(b->GetPlayState(), ParticleComponent::Playing);
    EXPECT_EQ(c->GetPlayState(), ParticleComponent::Paused);
    ParticleProcessor* processor = nullptr;
    // Processors are filed under the component's type, and a type may have several, so the cast
    // picks out the one that keeps the preview.
    const std::vector<Handle<ComponentProcessor>>* processors = mScene->GetProcessorsForType(MakeTypeID("PART"));
    ASSERT_NE(processors, nullptr);
    for (const Handle<ComponentProcessor>& candidate : *processors)
    {
        if (auto* found = dynamic_cast<ParticleProcessor*>(candidate.Get()))
        {
            processor = found;
        }
    }
    ASSERT_NE(processor, nullptr);
    // The preview holds the selected source and the follower linked to it, but not the third
    // object.
    EXPECT_EQ(processor->GetPreviewObjects().size(), 2u);

    // Deselecting freezes the particles where they are; the command still draws them.
    selection->ClearSelection();
    // One frame lets the processor see the empty selection and pause the emitter before the
    // position is read.
    RunFrames(1);
    EXPECT_EQ(a->GetPlayState(), ParticleComponent::Paused);
    const float frozen = a->GetParticles()[0].positionY;
    // Three more steps of 0.1 would move a playing particle, so exact equality shows that none was
    // applied.
    RunFrames(3);
    EXPECT_EQ(a->GetParticles()[0].positionY, frozen);
    EXPECT_GT(a->GetLiveCount(), 0);
    EXPECT_GE(ParticleCommandCount(), 1);
}
#endif
} // namespace
} // namespace Tvr::Test
