#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class GameObjectReference;

// A window onto another part of the scene: the objects under the focal object are drawn inside this
// object's region, with an optional feathered edge, and pointer input inside the region may pass through
// to the focal area.
class ClipViewComponent : public ComponentKind<ClipViewComponent, MakeTypeID("CLPV")>
{
public:
    static constexpr int kTagFocal = MakeTypeID("CFOC");
    static constexpr int kTagFocalKind = MakeTypeID("CFCT");
    static constexpr int kTagFeather = MakeTypeID("CFTH");
    static constexpr int kTagPassClicks = MakeTypeID("CPCT");

    // Edited, the focal reference changes only when its field is marked modified; a negative feather
    // stores 0.
    static const SettingTable<ClipViewComponent>& Settings();
    void Init() override;

    // The word of the focal field's instance that carries the focal point kind, which the editor's object
    // reference field owns; the engine only copies and stores it.
    static int32_t& FocalKindWord(FieldInstance& field);
    static int32_t FocalKindWord(const FieldInstance& field);

    const Handle<GameObjectReference>& GetFocalPoint() const { return mFocalPoint; }
    int32_t GetFocalPointKind() const { return mFocalPointKind; }
    float GetFeather() const { return mFeather; }
    void SetFeather(float feather) { mFeather = feather; }
    bool GetPassClicksThrough() const { return mPassClicksThrough; }
    void SetPassClicksThrough(bool pass) { mPassClicksThrough = pass; }

    /* The clipped-view processor's memory of the mesh it built; never stored */
    float GetMeshFeather() const { return mMeshFeather; }
    void SetMeshFeather(float feather) { mMeshFeather = feather; }
    int32_t GetMeshFrame() const { return mMeshFrame; }
    void SetMeshFrame(int32_t frame) { mMeshFrame = frame; }

private:
    Handle<GameObjectReference> mFocalPoint;
    int32_t mFocalPointKind = 0;
    float mFeather = 0.0f;
    bool mPassClicksThrough = false;
    // -1: no mesh built yet.
    float mMeshFeather = -1.0f;
    int32_t mMeshFrame = 0;
};
} // namespace Tvr
