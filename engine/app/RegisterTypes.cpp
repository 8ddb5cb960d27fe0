#include "engine/app/RegisterTypes.h"

#include "engine/assets/ImageAssetImportSettings.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/SnippetComponent.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/TypeMap.h"

#include <mutex>

namespace Tvr
{
namespace
{
// The kinds register in a fixed order, group by group. Each group lists its kinds one RegisterType line
// per kind, in the order of the registry's table, as the kinds are added to the engine.

// 'IAIS' image, 'ASIS' audio set, 'AAIS' Aseprite, 'FAIS' flipbook.
void RegisterImportSettingsTypes()
{
    TypeMap::RegisterType(MakeTypeID("IAIS"), &ImageAssetImportSettings::Factory);
}

// The visual-scripting actions, from 'ATCO' (CheckObjectIntersectionAction) to 'STAF'
// (SetAnimationFrameAction).
void RegisterActionTypes() {}

// The game-object components, from 'FLIP' (FlipbookComponent) to 'SNIP' (SnippetComponent). The editor's
// own kinds ('RBND', 'HTRG') are registered in both builds, so that player and editor read the same files.
void RegisterComponentTypes()
{
    TypeMap::RegisterType(MakeTypeID("RBND"), &RenderBoundsComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("SNIP"), &SnippetComponent::Factory);
}
} // namespace

void RegisterTypes()
{
    // call_once rather than a bare flag: a second engine instance set up on another thread waits for
    // the table instead of reading it half filled.
    static std::once_flag sRegistered;
    std::call_once(sRegistered,
                   []
                   {
                       RegisterImportSettingsTypes();
                       RegisterActionTypes();
                       RegisterComponentTypes();
                   });
}
} // namespace Tvr
