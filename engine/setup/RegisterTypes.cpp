#include "engine/setup/RegisterTypes.h"

#include "engine/actions/DebugBreakAction.h"
#include "engine/actions/NetworkAction.h"
#include "engine/actions/NotesAction.h"
#include "engine/actions/PendingAction.h"
#include "engine/actions/SetClockAction.h"
#include "engine/actions/ShowAdAction.h"
#include "engine/actions/SyncAchievementsAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/actions/WaitForClickAction.h"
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
#include "engine/components/PendingComponent.h"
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

constexpr uint32_t Kind(const char (&letters)[5])
{
    return static_cast<uint32_t>(MakeTypeID(letters));
}

// The 59 visual-scripting actions, in letter order. A kind whose behaviour is not built yet is a
// PendingAction: it keeps its archive entry and does nothing when run, until its own class replaces it here.
void RegisterActionTypes()
{
    TypeMap::RegisterType(MakeTypeID("ACAX"), &PendingAction::Factory<Kind("ACAX")>); // ControllerAxisAction
    TypeMap::RegisterType(MakeTypeID("ANAC"), &PendingAction::Factory<Kind("ANAC")>); // AnimateAction
    TypeMap::RegisterType(MakeTypeID("ATAW"), &PendingAction::Factory<Kind("ATAW")>); // AdjustWindowAction
    TypeMap::RegisterType(MakeTypeID("ATBC"), &PendingAction::Factory<Kind("ATBC")>); // BlockClicksAction
    TypeMap::RegisterType(MakeTypeID("ATCC"), &PendingAction::Factory<Kind("ATCC")>); // CountChildrenAction
    TypeMap::RegisterType(MakeTypeID("ATCK"), &PendingAction::Factory<Kind("ATCK")>); // CheckKeyAction
    TypeMap::RegisterType(MakeTypeID("ATCM"), &PendingAction::Factory<Kind("ATCM")>); // CameraAction
    TypeMap::RegisterType(MakeTypeID("ATCO"), &PendingAction::Factory<Kind("ATCO")>); // CheckObjectIntersectionAction
    TypeMap::RegisterType(MakeTypeID("ATCS"), &PendingAction::Factory<Kind("ATCS")>); // ChangeSceneAction
    TypeMap::RegisterType(MakeTypeID("ATCT"), &PendingAction::Factory<Kind("ATCT")>); // CheckTagUnderObjectAction
    TypeMap::RegisterType(MakeTypeID("ATCV"), &PendingAction::Factory<Kind("ATCV")>); // CheckVariableAction
    TypeMap::RegisterType(MakeTypeID("ATDB"), &PendingAction::Factory<Kind("ATDB")>); // SetTextDatabaseAction
    TypeMap::RegisterType(MakeTypeID("ATHM"), &PendingAction::Factory<Kind("ATHM")>); // SetMouseVisibilityAction
    TypeMap::RegisterType(MakeTypeID("ATML"), &PendingAction::Factory<Kind("ATML")>); // ManipulateListAction
    TypeMap::RegisterType(MakeTypeID("ATMV"), &PendingAction::Factory<Kind("ATMV")>); // ManipulateVariablesAction
    TypeMap::RegisterType(MakeTypeID("ATNT"), &PendingAction::Factory<Kind("ATNT")>); // TintAndOpacityAction
    TypeMap::RegisterType(MakeTypeID("ATOT"), &PendingAction::Factory<Kind("ATOT")>); // SetObjectTransformAction
    TypeMap::RegisterType(MakeTypeID("ATOU"), &PendingAction::Factory<Kind("ATOU")>); // OpenURLAction
    TypeMap::RegisterType(MakeTypeID("ATPG"), &PendingAction::Factory<Kind("ATPG")>); // PaginateTextAction
    TypeMap::RegisterType(MakeTypeID("ATPH"), &PendingAction::Factory<Kind("ATPH")>); // PhysicsAction
    TypeMap::RegisterType(MakeTypeID("ATPS"), &PendingAction::Factory<Kind("ATPS")>); // PlaySoundAction
    TypeMap::RegisterType(MakeTypeID("ATRC"), &PendingAction::Factory<Kind("ATRC")>); // RaycastAction
    TypeMap::RegisterType(MakeTypeID("ATRI"), &PendingAction::Factory<Kind("ATRI")>); // ReplaceImageAction
    TypeMap::RegisterType(MakeTypeID("ATRL"), &PendingAction::Factory<Kind("ATRL")>); // RepeatForEachAction
    TypeMap::RegisterType(MakeTypeID("ATRP"), &PendingAction::Factory<Kind("ATRP")>); // RepeatAction
    TypeMap::RegisterType(MakeTypeID("ATSL"), &PendingAction::Factory<Kind("ATSL")>); // SetLayerAction
    TypeMap::RegisterType(MakeTypeID("ATSM"), &PendingAction::Factory<Kind("ATSM")>); // StopSoundAction
    TypeMap::RegisterType(MakeTypeID("ATSP"), &PendingAction::Factory<Kind("ATSP")>); // SetParentAction
    TypeMap::RegisterType(MakeTypeID("ATSS"), &PendingAction::Factory<Kind("ATSS")>); // SpawnSnippetAction
    TypeMap::RegisterType(MakeTypeID("ATST"), &PendingAction::Factory<Kind("ATST")>); // SetTextAction
    TypeMap::RegisterType(MakeTypeID("ATSV"), &PendingAction::Factory<Kind("ATSV")>); // SetVariableAction
    TypeMap::RegisterType(MakeTypeID("ATSW"), &PendingAction::Factory<Kind("ATSW")>); // CaseStatementAction
    TypeMap::RegisterType(MakeTypeID("ATTR"), &PendingAction::Factory<Kind("ATTR")>); // WaitForTrigger
    TypeMap::RegisterType(MakeTypeID("ATWA"), &PendingAction::Factory<Kind("ATWA")>); // WaitForAnimation
    TypeMap::RegisterType(MakeTypeID("ATWC"), &WaitForClickAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATWT"), &WaitAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATWV"), &PendingAction::Factory<Kind("ATWV")>); // WaitForVariableAction
    TypeMap::RegisterType(MakeTypeID("ATWX"), &PendingAction::Factory<Kind("ATWX")>); // WaitForText
    TypeMap::RegisterType(MakeTypeID("CLOK"), &SetClockAction::Factory);
    TypeMap::RegisterType(MakeTypeID("NETA"), &NetworkAction::Factory);
    TypeMap::RegisterType(MakeTypeID("SACH"), &SyncAchievementsAction::Factory);
    TypeMap::RegisterType(MakeTypeID("ATSA"), &ShowAdAction::Factory);
    TypeMap::RegisterType(MakeTypeID("CSSA"), &PendingAction::Factory<Kind("CSSA")>); // ScreenShakeAction
    TypeMap::RegisterType(MakeTypeID("DBBK"), &DebugBreakAction::Factory);
    TypeMap::RegisterType(MakeTypeID("DIAL"), &PendingAction::Factory<Kind("DIAL")>); // DialogAction
    TypeMap::RegisterType(MakeTypeID("FDSC"), &PendingAction::Factory<Kind("FDSC")>); // FadeScreenAction
    TypeMap::RegisterType(MakeTypeID("FPAC"), &PendingAction::Factory<Kind("FPAC")>); // FollowPathAction
    TypeMap::RegisterType(MakeTypeID("KILO"), &PendingAction::Factory<Kind("KILO")>); // DestroyObjectAction
    TypeMap::RegisterType(MakeTypeID("NAVA"), &PendingAction::Factory<Kind("NAVA")>); // CreateNavigationPathAction
    TypeMap::RegisterType(MakeTypeID("NTSA"), &NotesAction::Factory);
    TypeMap::RegisterType(MakeTypeID("QUIT"), &PendingAction::Factory<Kind("QUIT")>); // QuitAction
    TypeMap::RegisterType(MakeTypeID("SAVE"), &PendingAction::Factory<Kind("SAVE")>); // SaveGameAction
    TypeMap::RegisterType(MakeTypeID("SDTG"), &PendingAction::Factory<Kind("SDTG")>); // SendTriggerAction
    TypeMap::RegisterType(MakeTypeID("SLSP"), &PendingAction::Factory<Kind("SLSP")>); // SelectSnapshotAction
    TypeMap::RegisterType(MakeTypeID("STAF"), &PendingAction::Factory<Kind("STAF")>); // SetAnimationFrameAction
    TypeMap::RegisterType(MakeTypeID("STCO"), &PendingAction::Factory<Kind("STCO")>); // SetCurrentObjectAction
    TypeMap::RegisterType(MakeTypeID("STEN"), &PendingAction::Factory<Kind("STEN")>); // SetEnabledAction
    TypeMap::RegisterType(MakeTypeID("SVUI"), &PendingAction::Factory<Kind("SVUI")>); // SetupSaveGameUIAction
    TypeMap::RegisterType(MakeTypeID("VOLM"), &PendingAction::Factory<Kind("VOLM")>); // SetVolumeAction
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

    // Kinds whose behaviour is not built yet, in letter order: each keeps its archive entry byte for byte
    // until its own class replaces its line here (and moves into the block above).
    TypeMap::RegisterType(MakeTypeID("DGFL"), &PendingComponent::Factory<Kind("DGFL")>); // DialogFlowComponent
}

// The asset kinds by file type. A file type without a line here makes no asset.
void RegisterAssetTypes()
{
    AssetKindRegistry::Register<ImageAsset>(FileType::Image);
    AssetKindRegistry::Register<SoundAsset>(FileType::Sound);
    AssetKindRegistry::Register<FlipbookAsset>(FileType::Flipbook);
    AssetKindRegistry::Register<ImageAsset>(FileType::Aseprite);
    AssetKindRegistry::Register<TextAsset>(FileType::Text);
    AssetKindRegistry::Register<AudioSetAsset>(FileType::AudioSet);
    AssetKindRegistry::Register<FontAsset>(FileType::Font);
    // Images reach the render context as textures.
    InstallImageRenderAccess();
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
