#pragma once
// Game-object component kinds. Each derives from GameComponent (engine/scene) and registers its factory
// under its four-letter type identifier in RegisterComponentTypes (engine/setup/RegisterTypes.cpp), one
// line per kind:
//     TypeMap::RegisterType(MakeTypeID("BUTT"), &ButtonComponent::Factory);
// The scene finds kinds by type identifier and never includes one.
//   RenderBoundsComponent        'RBND': the editor's bounds outline (implements BoundsOutline)
//   SnippetComponent             'SNIP': marks a snippet's objects (implements SnippetMarker)

namespace Tvr
{
class RenderBoundsComponent;
class SnippetComponent;
} // namespace Tvr
