#pragma once
// Game-object component kinds. Each derives from GameComponent (engine/scene) and registers its factory
// under its four-letter type identifier in RegisterComponentTypes (engine/setup/RegisterTypes.cpp), one
// line per kind:
//     TypeMap::RegisterType(MakeTypeID("BUTT"), &ButtonComponent::Factory);
// The scene finds kinds by type identifier and never includes one.
// Shared by the kinds: ComponentFields (a kind's field array), ComponentRoles.h (what one kind does for
// another's processor: tint, sprite picture, event receiver, action library).
//   AnimationComponent           'ANIM': tweens a property of its object or a variable
//   CameraComponent              'CNIM': makes its object the camera target
//   ScreenShakeComponent         'CSHK': shakes the view
//   FollowPathComponent          'FOPA': moves its object along another object's path
//   FrameAnimationComponent      'FRAN': sprite-sheet animation of its object's picture
//   PathComponent                'PTHC': a Catmull-Rom curve through SplinePoint objects
//   RenderBoundsComponent        'RBND': the editor's bounds outline (implements BoundsOutline)
//   SnippetComponent             'SNIP': marks a snippet's objects (implements SnippetMarker)
//   TimeScaleComponent           'TIME': puts its object on a project clock (implements TimeScaleClock)

namespace Tvr
{
class AnimationComponent;
class CameraComponent;
class ComponentFields;
class FollowPathComponent;
class FrameAnimationComponent;
class PathComponent;
class RenderBoundsComponent;
class ScreenShakeComponent;
class SnippetComponent;
class SplinePoint;
class TimeScaleComponent;
} // namespace Tvr
