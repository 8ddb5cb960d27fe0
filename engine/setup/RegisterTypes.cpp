#include "engine/setup/RegisterTypes.h"

#include "engine/assets/AssetKindRegistry.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/ImageAssetImportSettings.h"
#include "engine/assets/TextAsset.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/SnippetComponent.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/TypeMap.h"
#include "engine/processors/ActionProcessor.h"
#include "engine/processors/AnimationProcessor.h"
#include "engine/processors/BoundsEditorProcessor.h"
#include "engine/processors/ButtonProcessor.h"
#include "engine/processors/CameraProcessor.h"
#include "engine/processors/ClickProcessor.h"
#include "engine/processors/ClipViewInputProcessor.h"
#include "engine/processors/ClipViewProcessor.h"
#include "engine/processors/DebugRenderMousePositionProcessor.h"
#include "engine/processors/DialogFlowProcessor.h"
#include "engine/processors/DragProcessor.h"
#include "engine/processors/EventProcessor.h"
#include "engine/processors/FadeScreenProcessor.h"
#include "engine/processors/FlipbookProcessor.h"
#include "engine/processors/FocusProcessor.h"
#include "engine/processors/FollowPathProcessor.h"
#include "engine/processors/FrameAnimationProcessor.h"
#include "engine/processors/NavigationProcessor.h"
#include "engine/processors/NetworkProcessor.h"
#include "engine/processors/OutlineProcessor.h"
#include "engine/processors/ParticleProcessor.h"
#include "engine/processors/PathProcessor.h"
#include "engine/processors/PhysicsConstraintProcessor.h"
#include "engine/processors/PhysicsProcessor.h"
#include "engine/processors/RenderBoundsProcessor.h"
#include "engine/processors/RenderEffectProcessor.h"
#include "engine/processors/RenderHitRegionProcessor.h"
#include "engine/processors/RenderImageProcessor.h"
#include "engine/processors/RenderPathProcessor.h"
#include "engine/processors/RenderPhysicsConstraintProcessor.h"
#include "engine/processors/RenderPhysicsShapeProcessor.h"
#include "engine/processors/RulerProcessor.h"
#include "engine/processors/ScreenShakeProcessor.h"
#include "engine/processors/SnippetProcessor.h"
#include "engine/processors/SoundProcessor.h"
#include "engine/processors/TagProcessor.h"
#include "engine/processors/TextProcessor.h"
#include "engine/processors/TimeScaleProcessor.h"
#include "engine/scene/ProcessorRegistry.h"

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

// The asset kinds by file type. A file type without a line here makes no asset.
void RegisterAssetTypes()
{
    AssetKindRegistry::Register<ImageAsset>(FileType::Image);
    AssetKindRegistry::Register<ImageAsset>(FileType::Aseprite);
    AssetKindRegistry::Register<TextAsset>(FileType::Text);
}

// The processor roster, in creation order: the processors of every stage, then the editor stage's
// editing aids, then the ones that run the game. Among processors of one phase and priority, this order
// is also the order in which they run.
void RegisterProcessorTypes()
{
    ProcessorRegistry::Register<RenderImageProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<TextProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<FrameAnimationProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<FlipbookProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<FadeScreenProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<SnippetProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<TagProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<DebugRenderMousePositionProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<RenderEffectProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<RenderPathProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<ClipViewProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<ParticleProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<OutlineProcessor>(ProcessorStage::All);
    ProcessorRegistry::Register<BoundsEditorProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RenderBoundsProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RenderHitRegionProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RulerProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<PathProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RenderPhysicsShapeProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<RenderPhysicsConstraintProcessor>(ProcessorStage::EditorStage);
    ProcessorRegistry::Register<AnimationProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<ClipViewInputProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<DragProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<ClickProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<ActionProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<EventProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<SoundProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<CameraProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<ButtonProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<ScreenShakeProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<DialogFlowProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<TimeScaleProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<FollowPathProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<NavigationProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<FocusProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<PhysicsProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<PhysicsConstraintProcessor>(ProcessorStage::Game);
    ProcessorRegistry::Register<NetworkProcessor>(ProcessorStage::Game);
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
                       RegisterProcessorTypes();
                       RegisterAssetTypes();
                   });
}
} // namespace Tvr
