// An emitter and a flipbook walker run by tavrel-player from a package the engine's own writers made: the
// ".flip" file comes from the flipbook writer, its speed and looping from the project's import settings.
// Stage 160 x 120; the camera looks at (0, 0), the stage's centre.

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/FlipbookAssetImportSettings.h"
#include "engine/assets/RunLength.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "tests/support/PlayerSceneCase.h"

#include <array>
#include <cstdint>
#include <vector>

namespace
{
using namespace Tvr;
using Tvr::Test::PlayerSceneContext;

constexpr int kSide = 8;
constexpr const char* kFlipbookPath = "walk.flip";

// One flat colour per frame (RGBA bytes); a cross in the first frame's colour stays over all of them, so
// the later frames code the cross as skips against the frame before.
std::vector<uint8_t> FramePixels(uint32_t rgba, uint32_t cross)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4));
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
        {
            const uint32_t colour = x == kSide / 2 || y == kSide / 2 ? cross : rgba;
            uint8_t* p = pixels.data() + (static_cast<size_t>(y) * kSide + x) * 4;
            p[0] = static_cast<uint8_t>(colour >> 24);
            p[1] = static_cast<uint8_t>(colour >> 16);
            p[2] = static_cast<uint8_t>(colour >> 8);
            p[3] = static_cast<uint8_t>(colour);
        }
    }
    return pixels;
}

// A flipbook of three frames (red, green, blue under a white cross) registered under its path.
Handle<FlipbookAsset> MakeFlipbook(int pool)
{
    const std::array<uint32_t, 3> colours = {0xE02020FFu, 0x20C040FFu, 0x2040E0FFu};
    std::vector<FlipbookAsset::RLEFrame> frames;
    std::vector<uint8_t> previous;
    uint64_t coded = 0;
    for (const uint32_t colour : colours)
    {
        const std::vector<uint8_t> pixels = FramePixels(colour, 0xFFFFFFFFu);
        unsigned char* stream = nullptr;
        unsigned long length = 0;
        EncodeRLE(pixels.data(), kSide, kSide, 0.0f, &stream, length, previous.empty() ? nullptr : previous.data());
        frames.push_back({stream, length});
        coded += length;
        previous = pixels;
    }
    Handle<FlipbookAsset> flipbook = AssetDatabase::ForPool(pool)->CreateAsset<FlipbookAsset>(kFlipbookPath);
    std::vector<Handle<StringObject>> inputs;
    flipbook->ManualSetup(frames, inputs, 0.0f, false, coded, 1.0f, kSide, kSide, 4);
    return flipbook;
}

// The ".flip" file as a package stores it, from the asset's own writer.
std::vector<uint8_t> WriteFlipbook(FlipbookAsset& flipbook)
{
    uint8_t* bytes = nullptr;
    size_t size = 0;
    flipbook.GetRawData(&bytes, size, true);
    std::vector<uint8_t> file(bytes, bytes + size);
    delete[] bytes;
    return file;
}

void Build(PlayerSceneContext& context)
{
    const int pool = context.root->GetPool();
    context.project->SetViewportSize(Vector2(160.0f, 120.0f));

    // 40 particles that stay where they are born, all alike: whatever the emitter's random generator gives,
    // they draw the same one dot, which keeps the screenshot repeatable.
    Handle<GameObject> fountain(ObjectTracker::CreateObject<GameObject>(pool));
    fountain->GetName()->Set("fountain");
    fountain->SetLocalPosition({-40.0f, 0.0f});
    fountain->SetLayer(1);
    Handle<ParticleComponent> emitter = fountain->AddComponent<ParticleComponent>();
    emitter->GetActiveParticles() = ValueReference(40.0);
    emitter->GetVelocityX() = ValueReference(0.0);
    emitter->GetVelocityY() = ValueReference(0.0);
    emitter->GetVelocityRangeX() = ValueReference(0.0);
    emitter->GetVelocityRangeY() = ValueReference(0.0);
    emitter->GetForceY() = ValueReference(0.0);
    emitter->GetScale() = ValueReference(1.0);
    emitter->GetScaleRange() = ValueReference(0.0);
    emitter->GetLifetime() = ValueReference(100.0);
    emitter->GetLifetimeRange() = ValueReference(0.0);
    emitter->SetStartColor(Color(1.0f, 0.8f, 0.2f, 1.0f));
    emitter->SetEndColor(Color(1.0f, 0.8f, 0.2f, 1.0f));
    context.scene->AddObject(fountain);

    // The walker shows the flipbook's current frame through its picture, four times its size.
    const Handle<FlipbookAsset> flipbook = MakeFlipbook(pool);
    context.files.emplace_back(kFlipbookPath, WriteFlipbook(*flipbook.Get()));
    Handle<FlipbookAssetImportSettings> settings(ObjectTracker::CreateObject<FlipbookAssetImportSettings>(pool));
    settings->SetFramesPerSecond(10.0f);
    settings->SetLoop(true);
    context.project->SetImportSettingsForFile(kFlipbookPath, Handle<AssetImportSettings>(settings.Get()));
    Handle<GameObject> walker(ObjectTracker::CreateObject<GameObject>(pool));
    walker->GetName()->Set("walker");
    walker->SetLocalPosition({40.0f, 0.0f});
    walker->SetLocalScale({4.0f, 4.0f});
    walker->SetLayer(2);
    Handle<RenderImageComponent> picture = walker->AddComponent<RenderImageComponent>();
    picture->SetFiltering(1);
    walker->AddComponent<FlipbookComponent>()->SetAsset(flipbook);
    context.scene->AddObject(walker);
}

void Check(const Test::PlayerReport& report, Test::ReportChecks& checks)
{
    checks.Expect(report.objectCount == 2, "the start scene does not hold the two objects");
    if (const Test::ReportedObject* fountain = checks.Object(report, "fountain"))
    {
        checks.Expect(fountain->Has("PART"), "the fountain lost its emitter: " + fountain->line);
    }
    if (const Test::ReportedObject* walker = checks.Object(report, "walker"))
    {
        checks.Expect(walker->Has("RDIM") && walker->Has("FLIP"),
                      "the walker lost its picture or flipbook: " + walker->line);
    }
}

const Tvr::Test::PlayerSceneRegistration kParticles{{.name = "particles", .build = Build, .check = Check}};
} // namespace
