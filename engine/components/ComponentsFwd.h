#pragma once
// Game-object component kinds. Each derives from GameComponent (engine/scene) and registers its factory
// under its four-letter type identifier in RegisterComponentTypes (engine/setup/RegisterTypes.cpp), one
// line per kind:
//     TypeMap::RegisterType(MakeTypeID("BUTT"), &ButtonComponent::Factory);
// The scene finds kinds by type identifier and never includes one.
//   ComponentFields              the field array and archive helpers of kinds with a field table
//   NavigationComponent          'NVCH': a character's running navigation request
//   NavigationSpaceComponent     'NVSP': a walkable space and its navigation grid
//   PhysicsComponent             'PHYS': a rigid body made from the shapes below it
//   PhysicsConstraintComponent   'PSCN': a distance joint or hinge between two bodies
//   PhysicsShapeComponent        'PSHP': one collision shape of a body
//   RenderBoundsComponent        'RBND': the editor's bounds outline (implements BoundsOutline)
//   SnippetComponent             'SNIP': marks a snippet's objects (implements SnippetMarker)

namespace Tvr
{
class ComponentFields;
class NavigationComponent;
class NavigationSpaceComponent;
class PhysicsComponent;
class PhysicsConstraintComponent;
class PhysicsShapeComponent;
class RenderBoundsComponent;
class SnippetComponent;
} // namespace Tvr
