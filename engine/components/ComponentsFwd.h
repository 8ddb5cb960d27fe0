#pragma once
// Game-object components: the base and the kinds built so far. A kind registers its factory under its
// four-letter type identifier in RegisterTypes (one TypeMap::RegisterType line); the scene finds kinds
// by type identifier and never includes one.
//   DescribableObject            an object whose fields an editor can list and edit
//     GameComponent              base of every component kind: type identifier, archive form
//       RenderBoundsComponent    'RBND': the editor's bounds outline (implements BoundsOutline)
//       SnippetComponent         'SNIP': marks a snippet's objects (implements SnippetMarker)

namespace Tvr
{
class DescribableObject;
class GameComponent;
class RenderBoundsComponent;
class SnippetComponent;
} // namespace Tvr
