#include "editor/engine_ext/EditorProcessors.h"

#include "editor/engine_ext/PaletteRegistries.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Region.h"
#include "engine/core/StringObject.h"
#include "engine/game/CameraManager.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ProcessorRegistry.h"
#include "engine/scene/SelectionManager.h"
#include "engine/setup/RegisterTypes.h"

#include <cmath>

// Referenced by the editor libraries' link options, so that the registration below is always linked in.
extern "C" const int TvrEditorTypesAnchor = 0;

namespace Tvr
{
namespace
{
int32_t (*sStageToolQuery)(int pool) = nullptr;

// Handles lie above every object of the game.
constexpr int32_t kHandleLayer = 100000;
// A handle is 8 screen units across, shown at a third of its image's 8 pixels.
constexpr float kHandleScale = 8.0f * 0.33333334f;
// The inverting blend, so that handles and outlines stay visible over any colour.
constexpr int32_t kInvertingBlend = 3;

// The editor's own kinds, after the engine's: the stage's editing aids (created only on the editor
// stage, in this order) and the palettes' names.
void RegisterEditorKinds()
{
    ProcessorRegistry::Register<BoundsEditorProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RenderBoundsProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RenderHitRegionProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RulerProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<PathProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RenderPhysicsShapeProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RenderPhysicsConstraintProcessor>(ProcessorStage::EditorStage);
    RegisterPaletteNames();
}

[[maybe_unused]] const bool sEditorKindsInstalled = (SetBuildTypeRegistration(&RegisterEditorKinds), true);
} // namespace

void SetStageToolQuery(int32_t (*currentTool)(int pool))
{
    sStageToolQuery = currentTool;
}

int32_t GetCurrentStageTool(int pool)
{
    return sStageToolQuery != nullptr ? sStageToolQuery(pool) : kSelectionTool;
}

float GetStageZoom(const AppRoot& root)
{
    const Handle<CameraManager>& camera = root.CameraManagerHandle();
    return camera.Valid() ? camera->GetZoom() : 1.0f;
}

namespace
{
size_t SlotOf(uint64_t identifier, size_t mask)
{
    // Fibonacci hashing: identifiers often run in steps, which the multiplication spreads.
    return static_cast<size_t>((identifier * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
} // namespace

SelectedSet::SelectedSet(const SelectionManager* selection)
{
    if (selection == nullptr)
    {
        return;
    }
    const std::vector<Handle<GameObject>>& objects = selection->GetSelectedObjects();
    if (objects.empty())
    {
        return;
    }
    // At most half full, so a probe ends soon.
    size_t capacity = 16;
    while (capacity < objects.size() * 2)
    {
        capacity *= 2;
    }
    mSlots.assign(capacity, 0);
    mMask = capacity - 1;
    for (const Handle<GameObject>& object : objects)
    {
        const uint64_t identifier = object.GetUniqueID();
        if (identifier == 0)
        {
            mHasZero = true;
            continue;
        }
        size_t slot = SlotOf(identifier, mMask);
        while (mSlots[slot] != 0 && mSlots[slot] != identifier)
        {
            slot = (slot + 1) & mMask;
        }
        mSlots[slot] = identifier;
    }
}

bool SelectedSet::Contains(const HandleBase& object) const
{
    const uint64_t identifier = object.GetUniqueID();
    if (identifier == 0)
    {
        return mHasZero;
    }
    if (mSlots.empty())
    {
        return false;
    }
    for (size_t slot = SlotOf(identifier, mMask);; slot = (slot + 1) & mMask)
    {
        if (mSlots[slot] == identifier)
        {
            return true;
        }
        if (mSlots[slot] == 0)
        {
            return false;
        }
    }
}

float ScreenUnit(float zoom)
{
    return std::isfinite(zoom) && zoom > 0.0f ? 1.0f / zoom : 1.0f;
}

uint32_t BoundsEditorProcessor::GetTypeIdentifier() const
{
    return RenderBoundsComponent::kTypeIdentifier;
}

uint32_t PathProcessor::GetTypeIdentifier() const
{
    return PathComponent::kTypeIdentifier;
}

uint32_t RenderBoundsProcessor::GetTypeIdentifier() const
{
    return RenderBoundsComponent::kTypeIdentifier;
}

uint32_t RenderHitRegionProcessor::GetTypeIdentifier() const
{
    return HitRegionComponent::kTypeIdentifier;
}

Handle<GameObject> MakeHandleObject(int pool, const char* name, bool withWhiteImage)
{
    Handle<GameObject> handle(ObjectTracker::CreateObject<GameObject>(pool));
    handle->GetName()->Set(name);
    handle->SetLayer(kHandleLayer);
    // Not part of the document: never saved, listed or snapshotted.
    handle->SetHierarchyMember(false);
    handle->SetEnabled(false);
    // The outline of its 8-pixel picture, so that the selection manager can pick it before the picture
    // is loaded.
    handle->SetBounds(Region{{-4.0f, -4.0f}, {-4.0f, 4.0f}, {4.0f, 4.0f}, {4.0f, -4.0f}});
    Handle<RenderImageComponent> image = handle->AddComponent<RenderImageComponent>();
    image->SetBlending(kInvertingBlend);
    if (withWhiteImage)
    {
        const Handle<AppRoot> root = AppRoot::GetInstance(pool);
        const Handle<AssetDatabase> assets = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
        Handle<ImageAsset> white = assets.Valid() ? assets->GetAsset<ImageAsset>("White") : Handle<ImageAsset>();
        if (!white.Valid() && root.Valid() && root->GetRenderContext().Valid())
        {
            white = HandleCast<Object, ImageAsset>(root->GetRenderContext()->GetWhiteTexture());
        }
        if (white.Valid())
        {
            image->SetImage(white);
        }
    }
    return handle;
}

void UpdateHandleScale(GameObject& handle, float zoom)
{
    const float size = kHandleScale * ScreenUnit(zoom);
    // SetScale divides by the parent's world scale (a zero axis left undivided) and stamps the change
    // only when the scale really moved.
    handle.SetScale(Vector2(size, size));
}

void PlaceHandle(GameObject& handle, const Vector2& world)
{
    handle.SetPosition(world);
}

Vector2 TurnVector(const Vector2& v, float degrees)
{
    return GameObject::Rotate(v, degrees);
}
} // namespace Tvr
