// An effect layer and an outlined, shadowed group as tavrel-player draws them: a coloured background and a
// striped picture under a pixelate layer, and above the layer a two-piece group (a picture with a child
// picture) with a red outline and a soft dark drop shadow. Stage 200 x 150; places below are from its
// bottom-left corner and shifted so that the camera, which looks at (0, 0), sees the whole stage.

#include "engine/components/OutlineComponent.h"
#include "engine/components/RenderEffectComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "tests/support/ComponentScene.h"
#include "tests/support/PlayerSceneCase.h"

#include <functional>

namespace
{
using namespace Tvr;
using Tvr::Test::PlayerSceneContext;

const Vector2 kStageCentre(100.0f, 75.0f);

Handle<ImageAsset> MakeImage(int pool, int width, int height, const std::function<uint32_t(int, int)>& pixel)
{
    auto* pixels = new uint8_t[static_cast<size_t>(width) * height * 4];
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const uint32_t rgba = pixel(x, y);
            uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
            p[0] = static_cast<uint8_t>(rgba >> 24);
            p[1] = static_cast<uint8_t>(rgba >> 16);
            p[2] = static_cast<uint8_t>(rgba >> 8);
            p[3] = static_cast<uint8_t>(rgba);
        }
    }
    Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(pool));
    image->SetRawData(pixels, width, height, 4);
    return image;
}

Handle<GameObject> Add(PlayerSceneContext& context, const char* name, Vector2 at, int layer)
{
    at -= kStageCentre;
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(context.root->GetPool()));
    object->GetName()->Set(name);
    object->SetLocalPosition(at);
    object->SetLayer(layer);
    context.scene->AddObject(object);
    return object;
}

Handle<RenderImageComponent> AddPicture(const Handle<GameObject>& object, const Handle<ImageAsset>& image)
{
    Handle<RenderImageComponent> picture = object->AddComponent<RenderImageComponent>();
    Tvr::Test::EmbedImage(picture, image);
    picture->GetCurrentCell() = ValueReference(-1.0);
    picture->SetUVOffset(Vector2(0.0f, 0.0f));
    picture->SetUVScale(Vector2(1.0f, 1.0f));
    picture->SetFiltering(1);
    return picture;
}

void Build(PlayerSceneContext& context)
{
    const int pool = context.root->GetPool();
    context.project->SetViewportSize(kStageCentre * 2.0f);

    // Layer 0: four flat quadrants over the stage; layer 1: a striped picture on the left.
    Handle<GameObject> background = Add(context, "Background", kStageCentre, 0);
    background->SetLocalScale({100.0f, 75.0f});
    AddPicture(background, MakeImage(pool, 2, 2,
                                     [](int x, int y) {
                                         return y == 0 ? (x == 0 ? 0x304060FFu : 0x605030FFu)
                                                       : (x == 0 ? 0x306040FFu : 0x503060FFu);
                                     }))
        ->SetBlending(0);
    Handle<GameObject> stripes = Add(context, "Stripes", {50.0f, 75.0f}, 1);
    stripes->SetLocalScale({4.0f, 4.0f});
    AddPicture(stripes, MakeImage(pool, 16, 24,
                                  [](int x, int y) { return (x / 2 + y / 3) % 2 == 0 ? 0xF0E040FFu : 0x2080F0FFu; }));

    // Layer 2: the effect layer, pixelating everything below it in blocks of 6 pixels.
    Handle<GameObject> effectLayer = Add(context, "Effect Layer", kStageCentre, 2);
    Handle<RenderEffectComponent> effect = effectLayer->AddComponent<RenderEffectComponent>();
    effect->SetEffect(static_cast<int32_t>(RenderEffectComponent::Effect::Pixelate));
    effect->GetPixelateGranularity() = ValueReference(6.0);

    // Layer 3 and its child on layer 4: the outlined group, with a drop shadow down and to the right.
    Handle<GameObject> owner = Add(context, "Outlined", {140.0f, 80.0f}, 3);
    owner->SetLocalScale({3.0f, 3.0f});
    AddPicture(owner, MakeImage(pool, 12, 12, [](int x, int y) { return x < 6 ? 0xFFFFFFFFu : 0xFFA000FFu; }));
    Handle<GameObject> child = Add(context, "Badge", {0.0f, 0.0f}, 4);
    context.scene->ChangeParent(child, owner, -1);
    child->SetLocalPosition({8.0f, 8.0f});
    AddPicture(child, MakeImage(pool, 4, 4, [](int, int) { return 0x20C060FFu; }));
    Handle<OutlineComponent> outline = owner->AddComponent<OutlineComponent>();
    outline->SetOutline(true, Color(1.0f, 0.1f, 0.1f, 1.0f), 2.0f);
    outline->SetDropShadow(true, Color(0.0f, 0.0f, 0.0f, 0.6f), 135.0f, 5.0f);
    outline->GetSoftness() = ValueReference(3.0);
    outline->SetIncludeChildren(true);
}

// The golden screenshot is this case's check.
const Tvr::Test::PlayerSceneRegistration kEffects{{.name = "effects", .build = Build, .check = {}}};
} // namespace
