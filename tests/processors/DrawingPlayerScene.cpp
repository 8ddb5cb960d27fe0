// The drawing scene that tavrel-player renders for the golden image: a background, a picture in each of
// the seven blend modes, a nine-slice panel, a turned child under a turned parent, a drawn path and a
// feathered clipped view showing the blend row through a hexagon. Stage 320 x 240; the places below are
// from its bottom-left corner and shifted so that the camera, which looks at (0, 0), sees the whole stage.

#include "engine/components/ClipViewComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/support/ComponentScene.h"
#include "tests/support/PlayerSceneCase.h"

#include <cmath>
#include <functional>

namespace
{
using namespace Tvr;
using Tvr::Test::PlayerSceneContext;

// An image of the size whose pixels the function gives (RGBA).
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

const Vector2 kStageCentre(160.0f, 120.0f);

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

// A picture whose image is stored inside the scene file, as the editor stores pasted images.
Handle<RenderImageComponent> AddPicture(const Handle<GameObject>& object, const Handle<ImageAsset>& image)
{
    Handle<RenderImageComponent> picture = object->AddComponent<RenderImageComponent>();
    Tvr::Test::EmbedImage(picture, image);
    // The stored entry above carries no texture window: show the whole image once.
    picture->GetCurrentCell() = ValueReference(-1.0);
    picture->SetUVOffset(Vector2(0.0f, 0.0f));
    picture->SetUVScale(Vector2(1.0f, 1.0f));
    return picture;
}

void Build(PlayerSceneContext& context)
{
    const int pool = context.root->GetPool();
    context.project->SetViewportSize(Vector2(320.0f, 240.0f));

    // Four flat quadrants, stretched over the stage without smoothing.
    Handle<GameObject> background = Add(context, "Background", {160.0f, 120.0f}, 0);
    background->SetLocalScale({160.0f, 120.0f});
    Handle<RenderImageComponent> quadrants =
        AddPicture(background, MakeImage(pool, 2, 2,
                                         [](int x, int y) {
                                             return y == 0 ? (x == 0 ? 0x304060FFu : 0x605030FFu)
                                                           : (x == 0 ? 0x306040FFu : 0x503060FFu);
                                         }));
    quadrants->SetBlending(0);
    quadrants->SetFiltering(1);

    // The blend modes over the background's top half: a red-to-blue ramp that fades out to the right.
    const Handle<ImageAsset> ramp = MakeImage(pool, 16, 16,
                                              [](int x, int y)
                                              {
                                                  const auto r = static_cast<uint32_t>(255 - x * 16);
                                                  const auto b = static_cast<uint32_t>(y * 16);
                                                  const auto a = static_cast<uint32_t>(255 - x * 10);
                                                  return (r << 24) | (0x80u << 16) | (b << 8) | a;
                                              });
    for (int mode = 0; mode < 7; ++mode)
    {
        Handle<GameObject> square = Add(context, "Blend", {28.0f + 44.0f * static_cast<float>(mode), 200.0f}, 1);
        square->SetLocalScale({2.0f, 2.0f});
        AddPicture(square, ramp)->SetBlending(mode);
    }

    // A nine-slice panel: a 3-pixel white frame around grey, stretched to 96 x 40 with the frame kept.
    Handle<GameObject> panel = Add(context, "Panel", {70.0f, 130.0f}, 2);
    panel->SetLocalScale({8.0f, 10.0f / 3.0f});
    Handle<RenderImageComponent> slices = AddPicture(
        panel, MakeImage(pool, 12, 12,
                         [](int x, int y) { return x < 3 || y < 3 || x > 8 || y > 8 ? 0xFFFFFFFFu : 0x808080FFu; }));
    const ValueReference three(3.0);
    slices->SetNinePatchBorder(three, three, three, three);
    slices->SetNinePatch(true);
    slices->NinePatchUpdated();

    // A turned child under a turned parent: the child's place and turn add up.
    const Handle<ImageAsset> block =
        MakeImage(pool, 8, 4, [](int x, int) { return x < 4 ? 0xF0C020FFu : 0x20C0F0FFu; });
    Handle<GameObject> parent = Add(context, "Parent", {200.0f, 120.0f}, 3);
    parent->SetLocalScale({4.0f, 4.0f});
    parent->SetLocalRotation(20.0f);
    AddPicture(parent, block);
    Handle<GameObject> child = Add(context, "Child", {0.0f, 0.0f}, 3);
    context.scene->ChangeParent(child, parent, -1);
    child->SetLocalPosition({10.0f, -8.0f});
    child->SetLocalRotation(45.0f);
    child->SetLocalScale({0.5f, 0.5f});
    AddPicture(child, block);

    // A drawn path across the lower half.
    Handle<GameObject> pathObject = Add(context, "Path", kStageCentre, 4);
    Handle<PathComponent> path = pathObject->AddComponent<PathComponent>();
    path->SetPoints(pathObject, {Vector2(20.0f, 20.0f) - kStageCentre, Vector2(110.0f, 80.0f) - kStageCentre,
                                 Vector2(200.0f, 30.0f) - kStageCentre, Vector2(300.0f, 70.0f) - kStageCentre});
    path->SetDraw(true);
    path->GetThickness() = ValueReference(2.5);
    path->SetColor(Color(1.0f, 0.9f, 0.2f, 1.0f));

    // A feathered hexagon in the lower right that shows the blend row around its focal point.
    // Above the blend row, so that the capture holds the row as well as the background.
    Handle<GameObject> focal = Add(context, "Focal", {150.0f, 190.0f}, 2);
    Handle<GameObject> view = Add(context, "View", {270.0f, 150.0f}, 5);
    Region hexagon;
    for (int k = 0; k < 6; ++k)
    {
        const float angle = static_cast<float>(k) * 3.14159265f / 3.0f;
        hexagon.AddPoint({36.0f * std::cos(angle), 36.0f * std::sin(angle)});
    }
    view->SetBounds(hexagon);
    Handle<ClipViewComponent> clip = view->AddComponent<ClipViewComponent>();
    clip->GetFocalPoint()->SetValue(focal->GetPersistentIdentifier());
    clip->SetFeather(6.0f);
}

// The golden screenshot is this case's check.
const Tvr::Test::PlayerSceneRegistration kDrawing{{.name = "drawing", .build = Build, .check = {}}};
} // namespace
