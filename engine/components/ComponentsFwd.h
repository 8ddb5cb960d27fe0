#pragma once
// Game-object component kinds. Each derives from GameComponent (engine/scene) and registers its factory
// under its four-letter type identifier in RegisterComponentTypes (engine/setup/RegisterTypes.cpp), one
// line per kind:
//     TypeMap::RegisterType(MakeTypeID("BUTT"), &ButtonComponent::Factory);
// The scene finds kinds by type identifier and never includes one.
//   ComponentArchive             readers and writers of a component entry's children (free functions)
//   ComponentRoles               what several kinds do for another's processor (TintTarget)
//   ActionLibraryComponent       'ACTL': named action sequences run by name
//   AnimationComponent           'ANIM': tweens a property of its object or a variable
//   ButtonComponent              'BUTT': idle, hover and down objects and the action of a press
//   ClickableComponent           'CLIK': the sequence a pointer event of one type runs
//   ClipViewComponent            'CLPV': draws the area around a focal object into the object's region
//   CameraComponent              'CNIM': makes its object the camera target
//   ScreenShakeComponent         'CSHK': shakes the view
//   DraggableComponent           'DRAG': drag start and end sequences and a confining region
//   EventComponent               'EVNT': one sequence run when a chosen event happens
//   FlipbookComponent            'FLIP': plays a flipbook into an image of its own
//   FocusableComponent           'FOCS': keyboard focus sequences and neighbours
//   FollowPathComponent          'FOPA': moves its object along another object's path
//   FrameAnimationComponent      'FRAN': sprite-sheet animation of its object's picture
//   HitRegionComponent           'HTRG': the editor's filled hit region
//   NetworkComponent             'NETC': the session slot that owns the object
//   NotesComponent               'NTSC': an author's note
//   NavigationComponent          'NVCH': a character's running navigation request
//   NavigationSpaceComponent     'NVSP': a walkable space and its navigation grid
//   OutlineComponent             'OUTL': outline and drop shadow settings
//   ParticleComponent            'PART': a pool of particles drawn with one image
//   PhysicsComponent             'PHYS': a rigid body made from the shapes below it
//   PhysicsConstraintComponent   'PSCN': a distance joint or hinge between two bodies
//   PhysicsShapeComponent        'PSHP': one collision shape of a body
//   PathComponent                'PTHC': a Catmull-Rom curve through SplinePoint objects
//   RenderBoundsComponent        'RBND': the editor's bounds outline (implements BoundsOutline)
//   RenderImageComponent         'RDIM': an image with size, tint, nine slice and texture mapping
//   RenderEffectComponent        'REFT': a post-processing layer
//   SnippetComponent             'SNIP': marks a snippet's objects (implements SnippetMarker)
//   TagComponent                 'TAGS': a tag text compared without case
//   TimeScaleComponent           'TIME': puts its object on a project clock (implements TimeScaleClock)

namespace Tvr
{
class ActionLibraryComponent;
class AnimationComponent;
class ButtonComponent;
class CameraComponent;
class ClickableComponent;
class ClipViewComponent;
class DraggableComponent;
class EventComponent;
class FlipbookComponent;
class FocusableComponent;
class FollowPathComponent;
class FrameAnimationComponent;
class HitRegionComponent;
class NavigationComponent;
class NavigationSpaceComponent;
class NetworkComponent;
class NotesComponent;
class OutlineComponent;
class PathComponent;
class ParticleComponent;
class PhysicsComponent;
class PhysicsConstraintComponent;
class PhysicsShapeComponent;
class RenderBoundsComponent;
class RenderEffectComponent;
class RenderImageComponent;
class ScreenShakeComponent;
class SnippetComponent;
class SplinePoint;
class TagComponent;
class TimeScaleComponent;
} // namespace Tvr
