// A screen fade started by the scene itself: a Start event runs a Fade Screen to half-transparent red
// that holds, over a four-quadrant background, and tavrel-player draws the frame for the golden image.

#include "engine/actions/FadeScreenAction.h"
#include "engine/components/EventComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/support/ComponentScene.h"
#include "tests/support/PlayerSceneCase.h"

namespace
{
using namespace Tvr;
using Tvr::Test::PlayerSceneContext;

// Gives a 2 by 2 image with one colour per pixel, so each pixel can fill one quadrant of the
// background.
Handle<ImageAsset> MakeQuadrants(int pool)
{
    const uint32_t colours[4] = {0x304060FFu, 0x605030FFu, 0xF0F0F0FFu, 0x20A040FFu};
    auto* pixels = new uint8_t[2 * 2 * 4];
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            // Shifting takes the bytes from the top down whatever the machine's byte order: c = 0
            // shifts by 24 and c = 3 by 0, so 0x304060FF is stored as 30 40 60 FF.
            pixels[i * 4 + c] = static_cast<uint8_t>(colours[i] >> (24 - 8 * c));
        }
    }
    Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(pool));
    image->SetRawData(pixels, 2, 2, 4);
    return image;
}

void Build(PlayerSceneContext& context)
{
    const int pool = context.root->GetPool();
    context.project->SetViewportSize(Vector2(64.0f, 48.0f));

    Handle<GameObject> background(ObjectTracker::CreateObject<GameObject>(pool));
    background->GetName()->Set("Background");
    // Half of the 64 by 48 viewport on each axis; a change to one size needs a matching change to
    // the other.
    background->SetLocalScale({32.0f, 24.0f});
    context.scene->AddObject(background);
    Handle<RenderImageComponent> picture = background->AddComponent<RenderImageComponent>();
    Tvr::Test::EmbedImage(picture, MakeQuadrants(pool));
    picture->GetCurrentCell() = ValueReference(-1.0);
    picture->SetUVOffset(Vector2(0.0f, 0.0f));
    picture->SetUVScale(Vector2(1.0f, 1.0f));
    picture->SetFiltering(1);
    picture->SetBlending(0);

    Handle<GameObject> director(ObjectTracker::CreateObject<GameObject>(pool));
    director->GetName()->Set("Director");
    context.scene->AddObject(director);
    Handle<EventComponent> start = director->AddComponent<EventComponent>();
    start->SetEventType(static_cast<uint32_t>(EventComponent::EventType::Start));
    Handle<FadeScreenAction> fade = start->GetActions()->AddAction<FadeScreenAction>();
    fade->SetFadeType(FadeScreenAction::FadeToColor);
    // The alpha of 0.5 lets the four colours show through the red; an opaque fade would hide them.
    fade->SetTargetColor(Color(0.9f, 0.1f, 0.1f, 0.5f));
    // With no duration there is no ramp, so the image does not depend on how far a fade has got.
    fade->GetDuration() = ValueReference(0.0);
}

// Constructed during static initialisation, before main runs; it passes on a pointer to Build,
// which is not called here.
const Tvr::Test::PlayerSceneRegistration kFadedScreen{{.name = "faded-screen", .build = Build}};
} // namespace
