#pragma once
// A scene holding one object per component kind that needs no simulation, each with settings other than
// its defaults, for tests (and later benchmarks and players) that must place every such kind from a scene
// file the engine wrote. Header-only: only suites that link the components use it.

#include "engine/actions/WaitAction.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/ClickableComponent.h"
#include "engine/components/ClipViewComponent.h"
#include "engine/components/DraggableComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/FocusableComponent.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/NetworkComponent.h"
#include "engine/components/NotesComponent.h"
#include "engine/components/OutlineComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderEffectComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/SnippetComponent.h"
#include "engine/components/TagComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionSequence.h"

#include <cstdint>

namespace Tvr::Test
{
// Persistent identifiers of the scene's objects: kComponentSceneFirstObject + n for the n-th kind.
inline constexpr uint64_t kComponentSceneFirstObject = 0x5C0000;

// The 16 kinds, in the order their objects are added; each object is named after its kind's type ("RDIM").
inline constexpr const char* kComponentSceneKinds[] = {"RDIM", "BUTT", "CLIK", "DRAG", "FOCS", "REFT", "OUTL", "CLPV",
                                                       "HTRG", "RBND", "ACTL", "EVNT", "TAGS", "NTSC", "NETC", "SNIP"};

// A 4 x 2 RGBA image whose pixels are all distinct, to be embedded in the image component.
inline Handle<ImageAsset> MakeComponentSceneImage(int pool)
{
    constexpr int kWidth = 4;
    constexpr int kHeight = 2;
    auto* pixels = new uint8_t[kWidth * kHeight * 4];
    for (int i = 0; i < kWidth * kHeight * 4; ++i)
    {
        pixels[i] = static_cast<uint8_t>(i * 9 + 1);
    }
    Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(pool));
    image->SetRawData(pixels, kWidth, kHeight, 4);
    return image;
}

// Gives the image component the image as an embedded one, the way embedded images reach components: read
// from an entry that carries the PNG bytes.
inline void EmbedImage(const Handle<RenderImageComponent>& component, const Handle<ImageAsset>& image)
{
    uint8_t* png = nullptr;
    size_t size = 0;
    image->CompressPNG(&png, size);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(component->GetPool()));
    const uint8_t zero = 0;
    const int entry = archive->AddValue(MakeTypeID("RDIM"), -1, zero);
    archive->AddValue(MakeTypeID("COLR"), entry, Color::WHITE);
    const Vector2 pixels(static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight()));
    archive->AddValue(MakeTypeID("SIZE"), entry, pixels);
    archive->AddValue(MakeTypeID("AISZ"), entry, pixels);
    if (png != nullptr)
    {
        archive->Add(MakeTypeID("RIDA"), entry, png, size, true);
    }
    delete[] png;
    component->Deserialize(archive, entry);
}

// Fills the scene (in its own pool) with the 16 objects. The values set here are what a reader checks.
inline void FillComponentScene(const Handle<Scene>& scene)
{
    const int pool = scene->GetPool();
    uint64_t next = kComponentSceneFirstObject;
    const auto add = [&](const char* name)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
        object->GetName()->Set(name);
        object->SetPersistentIdentifier(next++);
        scene->AddObject(object);
        return object;
    };
    const auto wait = [&](const Handle<ActionSequence>& sequence, double seconds)
    { sequence->AddAction<WaitAction>()->GetSeconds() = ValueReference(seconds); };

    Handle<RenderImageComponent> image = add("RDIM")->AddComponent<RenderImageComponent>();
    EmbedImage(image, MakeComponentSceneImage(pool));
    image->SetTint(Color(0.5f, 0.25f, 1.0f, 1.0f));
    image->SetBlending(2);

    Handle<ButtonComponent> button = add("BUTT")->AddComponent<ButtonComponent>();
    button->GetIdleReference()->SetValue(kComponentSceneFirstObject);
    button->GetDownReference()->SetValue(kComponentSceneFirstObject + 2);
    wait(button->GetActions(), 1.5);

    Handle<ClickableComponent> clickable = add("CLIK")->AddComponent<ClickableComponent>();
    clickable->SetClickType(6);
    wait(clickable->GetActions(), 1.0);
    wait(clickable->GetDragEndActions(), 2.0);

    Handle<DraggableComponent> draggable = add("DRAG")->AddComponent<DraggableComponent>();
    draggable->GetRegionReference()->SetValue(kComponentSceneFirstObject + 7);
    wait(draggable->GetDragStartActions(), 3.0);

    Handle<FocusableComponent> focusable = add("FOCS")->AddComponent<FocusableComponent>();
    focusable->SetNeighbour(FocusableComponent::Next, kComponentSceneFirstObject + 1);
    focusable->SetNeighbour(FocusableComponent::Right, kComponentSceneFirstObject + 2);

    Handle<RenderEffectComponent> effect = add("REFT")->AddComponent<RenderEffectComponent>();
    effect->SetEffect(4);
    effect->GetBrightness() = ValueReference(0.3);
    effect->GetContrast() = ValueReference(2.0);

    Handle<OutlineComponent> outline = add("OUTL")->AddComponent<OutlineComponent>();
    outline->SetDropShadow(true, Color(1.0f, 0.0f, 0.0f, 1.0f), 45.0f, 6.0f);

    Handle<ClipViewComponent> clip = add("CLPV")->AddComponent<ClipViewComponent>();
    clip->GetFocalPoint()->SetValue(kComponentSceneFirstObject + 1);
    clip->SetFeather(4.5f);
    clip->SetPassClicksThrough(true);

    add("HTRG")->AddComponent<HitRegionComponent>();
    add("RBND")->AddComponent<RenderBoundsComponent>()->SetBoundsMode(4);

    Handle<ActionLibraryComponent> library = add("ACTL")->AddComponent<ActionLibraryComponent>();
    library->AddAction("Open Door");
    library->AddAction("Close Door");
    wait(library->GetAction("Close Door"), 0.25);

    Handle<EventComponent> event = add("EVNT")->AddComponent<EventComponent>();
    event->SetEventType(2);
    wait(event->GetActions(), 4.0);

    add("TAGS")->AddComponent<TagComponent>()->SetTag(" Enemy ");
    add("NTSC")->AddComponent<NotesComponent>()->UpdateNotes("Remember the door");
    add("NETC")->AddComponent<NetworkComponent>()->SetOwnerSlot(3);
    add("SNIP")->AddComponent<SnippetComponent>()->SetSnippetObjectIdentifier(0xABCDEF);
}
} // namespace Tvr::Test
