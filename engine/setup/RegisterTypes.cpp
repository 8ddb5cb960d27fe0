#include "engine/setup/RegisterTypes.h"

#include "engine/actions/AdjustWindowAction.h"
#include "engine/actions/AnimateAction.h"
#include "engine/actions/BlockClicksAction.h"
#include "engine/actions/CameraAction.h"
#include "engine/actions/CaseStatementAction.h"
#include "engine/actions/ChangeSceneAction.h"
#include "engine/actions/CheckKeyAction.h"
#include "engine/actions/CheckObjectIntersectionAction.h"
#include "engine/actions/CheckTagUnderObjectAction.h"
#include "engine/actions/CheckVariableAction.h"
#include "engine/actions/ControllerAxisAction.h"
#include "engine/actions/CountChildrenAction.h"
#include "engine/actions/CreateNavigationPathAction.h"
#include "engine/actions/DebugBreakAction.h"
#include "engine/actions/DestroyObjectAction.h"
#include "engine/actions/DialogAction.h"
#include "engine/actions/FadeScreenAction.h"
#include "engine/actions/FollowPathAction.h"
#include "engine/actions/ManipulateListAction.h"
#include "engine/actions/ManipulateVariablesAction.h"
#include "engine/actions/NetworkAction.h"
#include "engine/actions/NotesAction.h"
#include "engine/actions/OpenURLAction.h"
#include "engine/actions/PaginateTextAction.h"
#include "engine/actions/PhysicsAction.h"
#include "engine/actions/PlaySoundAction.h"
#include "engine/actions/QuitAction.h"
#include "engine/actions/RaycastAction.h"
#include "engine/actions/RepeatAction.h"
#include "engine/actions/RepeatForEachAction.h"
#include "engine/actions/ReplaceImageAction.h"
#include "engine/actions/SaveGameAction.h"
#include "engine/actions/ScreenShakeAction.h"
#include "engine/actions/SelectSnapshotAction.h"
#include "engine/actions/SendTriggerAction.h"
#include "engine/actions/SetAnimationFrameAction.h"
#include "engine/actions/SetClockAction.h"
#include "engine/actions/SetCurrentObjectAction.h"
#include "engine/actions/SetEnabledAction.h"
#include "engine/actions/SetLayerAction.h"
#include "engine/actions/SetMouseVisibilityAction.h"
#include "engine/actions/SetObjectTransformAction.h"
#include "engine/actions/SetParentAction.h"
#include "engine/actions/SetTextAction.h"
#include "engine/actions/SetTextDatabaseAction.h"
#include "engine/actions/SetVariableAction.h"
#include "engine/actions/SetVolumeAction.h"
#include "engine/actions/SetupSaveGameUIAction.h"
#include "engine/actions/ShowAdAction.h"
#include "engine/actions/SpawnSnippetAction.h"
#include "engine/actions/StopSoundAction.h"
#include "engine/actions/SyncAchievementsAction.h"
#include "engine/actions/TintAndOpacityAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/actions/WaitForAnimation.h"
#include "engine/actions/WaitForClickAction.h"
#include "engine/actions/WaitForText.h"
#include "engine/actions/WaitForTrigger.h"
#include "engine/actions/WaitForVariableAction.h"
#include "engine/assets/AsepriteAsset.h"
#include "engine/assets/AsepriteAssetImportSettings.h"
#include "engine/assets/AssetKindRegistry.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/assets/AudioSetAssetImportSettings.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/FlipbookAssetImportSettings.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/ImageAssetImportSettings.h"
#include "engine/assets/SoundAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/CameraComponent.h"
#include "engine/components/ClickableComponent.h"
#include "engine/components/ClipViewComponent.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/DraggableComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/FocusableComponent.h"
#include "engine/components/FollowPathComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/NavigationComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/NetworkComponent.h"
#include "engine/components/NotesComponent.h"
#include "engine/components/OutlineComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsConstraintComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderEffectComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/ScreenShakeComponent.h"
#include "engine/components/SnippetComponent.h"
#include "engine/components/SoundComponent.h"
#include "engine/components/TagComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/components/TimeScaleComponent.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/TypeMap.h"
#include "engine/processors/ActionProcessor.h"
#include "engine/processors/AnimationProcessor.h"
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
#include "engine/processors/PhysicsConstraintProcessor.h"
#include "engine/processors/PhysicsProcessor.h"
#include "engine/processors/RenderEffectProcessor.h"
#include "engine/processors/RenderImageProcessor.h"
#include "engine/processors/RenderPathProcessor.h"
#include "engine/processors/ScreenShakeProcessor.h"
#include "engine/processors/SnippetProcessor.h"
#include "engine/processors/SoundProcessor.h"
#include "engine/processors/TagProcessor.h"
#include "engine/processors/TextProcessor.h"
#include "engine/processors/TimeScaleProcessor.h"
#include "engine/scene/ProcessorRegistry.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SnippetAsset.h"
#include "engine/setup/ImageRenderAccess.h"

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
    TypeMap::RegisterType(MakeTypeID("ASIS"), &AudioSetAssetImportSettings::Factory);
    TypeMap::RegisterType(MakeTypeID("AAIS"), &AsepriteAssetImportSettings::Factory);
    TypeMap::RegisterType(MakeTypeID("FAIS"), &FlipbookAssetImportSettings::Factory);
}

// The 59 visual-scripting actions, in letter order.
void RegisterActionTypes()
{
    TypeMap::RegisterType(MakeTypeID("ACAX"), &ControllerAxisAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ANAC"), &AnimateAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATAW"), &AdjustWindowAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATBC"), &BlockClicksAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATCC"), &CountChildrenAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATCK"), &CheckKeyAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATCM"), &CameraAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATCO"), &CheckObjectIntersectionAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATCS"), &ChangeSceneAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATCT"), &CheckTagUnderObjectAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATCV"), &CheckVariableAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATDB"), &SetTextDatabaseAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATHM"), &SetMouseVisibilityAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATML"), &ManipulateListAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATMV"), &ManipulateVariablesAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATNT"), &TintAndOpacityAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATOT"), &SetObjectTransformAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATOU"), &OpenURLAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATPG"), &PaginateTextAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATPH"), &PhysicsAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATPS"), &PlaySoundAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATRC"), &RaycastAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATRI"), &ReplaceImageAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATRL"), &RepeatForEachAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATRP"), &RepeatAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATSA"), &ShowAdAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATSL"), &SetLayerAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATSM"), &StopSoundAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATSP"), &SetParentAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATSS"), &SpawnSnippetAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATST"), &SetTextAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATSV"), &SetVariableAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATSW"), &CaseStatementAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATTR"), &WaitForTrigger::Factory);
    TypeMap::RegisterType(MakeTypeID("ATWA"), &WaitForAnimation::Factory);
    TypeMap::RegisterType(MakeTypeID("ATWC"), &WaitForClickAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATWT"), &WaitAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATWV"), &WaitForVariableAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATWX"), &WaitForText::Factory);
    TypeMap::RegisterType(MakeTypeID("CLOK"), &SetClockAction::Factory);
    TypeMap::RegisterType(MakeTypeID("CSSA"), &ScreenShakeAction::Factory);
    TypeMap::RegisterType(MakeTypeID("DBBK"), &DebugBreakAction::Factory);
    TypeMap::RegisterType(MakeTypeID("DIAL"), &DialogAction::Factory);
    TypeMap::RegisterType(MakeTypeID("FDSC"), &FadeScreenAction::Factory);
    TypeMap::RegisterType(MakeTypeID("FPAC"), &FollowPathAction::Factory);
    TypeMap::RegisterType(MakeTypeID("KILO"), &DestroyObjectAction::Factory);
    TypeMap::RegisterType(MakeTypeID("NAVA"), &CreateNavigationPathAction::Factory);
    TypeMap::RegisterType(MakeTypeID("NETA"), &NetworkAction::Factory);
    TypeMap::RegisterType(MakeTypeID("NTSA"), &NotesAction::Factory);
    TypeMap::RegisterType(MakeTypeID("QUIT"), &QuitAction::Factory);
    TypeMap::RegisterType(MakeTypeID("SACH"), &SyncAchievementsAction::Factory);
    TypeMap::RegisterType(MakeTypeID("SAVE"), &SaveGameAction::Factory);
    TypeMap::RegisterType(MakeTypeID("SDTG"), &SendTriggerAction::Factory);
    TypeMap::RegisterType(MakeTypeID("SLSP"), &SelectSnapshotAction::Factory);
    TypeMap::RegisterType(MakeTypeID("STAF"), &SetAnimationFrameAction::Factory);
    TypeMap::RegisterType(MakeTypeID("STCO"), &SetCurrentObjectAction::Factory);
    TypeMap::RegisterType(MakeTypeID("STEN"), &SetEnabledAction::Factory);
    TypeMap::RegisterType(MakeTypeID("SVUI"), &SetupSaveGameUIAction::Factory);
    TypeMap::RegisterType(MakeTypeID("VOLM"), &SetVolumeAction::Factory);
}

// The 33 game-object components, in letter order. The editor's
// own kinds ('RBND', 'HTRG') are registered in both builds, so that player and editor read the same files.
void RegisterComponentTypes()
{
    TypeMap::RegisterType(MakeTypeID("ACTL"), &ActionLibraryComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("ANIM"), &AnimationComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("BUTT"), &ButtonComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("CLIK"), &ClickableComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("CLPV"), &ClipViewComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("CNIM"), &CameraComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("CSHK"), &ScreenShakeComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("DGFL"), &DialogFlowComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("DRAG"), &DraggableComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("EVNT"), &EventComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("FLIP"), &FlipbookComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("FOCS"), &FocusableComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("FOPA"), &FollowPathComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("FRAN"), &FrameAnimationComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("HTRG"), &HitRegionComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("NETC"), &NetworkComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("NTSC"), &NotesComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("NVCH"), &NavigationComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("NVSP"), &NavigationSpaceComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("OUTL"), &OutlineComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("PART"), &ParticleComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("PHYS"), &PhysicsComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("PSCN"), &PhysicsConstraintComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("PSHP"), &PhysicsShapeComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("PTHC"), &PathComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("RBND"), &RenderBoundsComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("RDIM"), &RenderImageComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("REFT"), &RenderEffectComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("SNDC"), &SoundComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("SNIP"), &SnippetComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("TAGS"), &TagComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("TEXT"), &TextComponent::Factory);
    TypeMap::RegisterType(MakeTypeID("TIME"), &TimeScaleComponent::Factory);
}

// The asset kinds by file type. A file type without a line here makes no asset.
void RegisterAssetTypes()
{
    AssetKindRegistry::Register<ImageAsset>(FileType::Image);
    AssetKindRegistry::Register<SoundAsset>(FileType::Sound);
    AssetKindRegistry::Register<FlipbookAsset>(FileType::Flipbook);
    AssetKindRegistry::Register<SceneAsset>(FileType::Scene);
    AssetKindRegistry::Register<SnippetAsset>(FileType::Snippet);
#ifdef TVR_EDITOR_BUILD
    // The editor reads Aseprite files' layers, tags and timings; the players load the atlas an export wrote.
    AssetKindRegistry::Register<AsepriteAsset>(FileType::Aseprite);
#else
    AssetKindRegistry::Register<ImageAsset>(FileType::Aseprite);
#endif
    AssetKindRegistry::Register<TextAsset>(FileType::Text);
    AssetKindRegistry::Register<AudioSetAsset>(FileType::AudioSet);
    AssetKindRegistry::Register<FontAsset>(FileType::Font);
    // Images reach the render context as textures.
    InstallImageRenderAccess();
}

// The processor roster, in creation order: the processors of every stage, then the ones that run the
// game. The editor stage's editing aids come after them, from the editor's own registration
// (SetBuildTypeRegistration). Among processors of one phase and priority, this order is also the order in
// which they run.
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
// Constant-initialised, so that an installer running from a static initialiser finds it ready.
void (*sBuildTypeRegistration)() = nullptr;
} // namespace

void SetBuildTypeRegistration(void (*registration)())
{
    sBuildTypeRegistration = registration;
}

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
                       if (sBuildTypeRegistration != nullptr)
                       {
                           sBuildTypeRegistration();
                       }
                   });
}
} // namespace Tvr
