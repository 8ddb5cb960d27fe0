#pragma once
// Game-object component kinds. Each derives from GameComponent (engine/scene) and registers its factory
// under its four-letter type identifier in RegisterComponentTypes (engine/setup/RegisterTypes.cpp), one
// line per kind:
//     TypeMap::RegisterType(MakeTypeID("BUTT"), &ButtonComponent::Factory);
// The scene finds kinds by type identifier and never includes one.
//   ComponentFields              the field array a kind owns, made from its static description
//   ComponentArchive             readers and writers of a component entry's children (free functions)
//   PendingComponent             a registered kind not built yet: keeps its entry byte for byte
//   ActionLibraryComponent       'ACTL': named action sequences run by name
//   ButtonComponent              'BUTT': idle, hover and down objects and the action of a press
//   ClickableComponent           'CLIK': the sequence a pointer event of one type runs
//   ClipViewComponent            'CLPV': draws the area around a focal object into the object's region
//   DraggableComponent           'DRAG': drag start and end sequences and a confining region
//   EventComponent               'EVNT': one sequence run when a chosen event happens
//   FocusableComponent           'FOCS': keyboard focus sequences and neighbours
//   HitRegionComponent           'HTRG': the editor's filled hit region
//   NetworkComponent             'NETC': the session slot that owns the object
//   NotesComponent               'NTSC': an author's note
//   OutlineComponent             'OUTL': outline and drop shadow settings
//   RenderBoundsComponent        'RBND': the editor's bounds outline (implements BoundsOutline)
//   RenderEffectComponent        'REFT': a post-processing layer
//   RenderImageComponent         'RDIM': an image with size, tint, nine slice and texture mapping
//   SnippetComponent             'SNIP': marks a snippet's objects (implements SnippetMarker)
//   TagComponent                 'TAGS': a tag text compared without case

namespace Tvr
{
class ComponentFields;
class PendingComponent;
class ActionLibraryComponent;
class ButtonComponent;
class ClickableComponent;
class ClipViewComponent;
class DraggableComponent;
class EventComponent;
class FocusableComponent;
class HitRegionComponent;
class NetworkComponent;
class NotesComponent;
class OutlineComponent;
class RenderBoundsComponent;
class RenderEffectComponent;
class RenderImageComponent;
class SnippetComponent;
class TagComponent;
} // namespace Tvr
