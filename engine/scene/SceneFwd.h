#pragma once
// The scene model: game objects, their scenes and the frame that runs them.
//   GameComponent                base of every component kind (a DescribableObject; the kinds live in
//                                engine/components)
//   GameObject                   an object of a scene: transform, components, children, variables, lists
//   GameObjectReference          a persistent reference to an object, or a special value
//   GameObjectFinder             finds objects by name and path
//     ListGameObjectFinder       over a list of objects
//     SceneGameObjectFinder      over a scene
//   GameObjectIterator           walks an object tree
//   GameObjectRecord, ObjectInfo the layer records of a scene's objects
//   GameObjectTransformCache     world transforms of a frame
//   ReferenceMonitor             follows persistent identifiers that change
//   ComponentProcessor           base of every processor kind
//     ProcessorKind              a kind's type, name and phase, stated once
//   ProcessorRegistry            the processor roster, filled by the top-level set-up
//   SnippetMarker, BoundsOutline what the scene sets on component kinds it finds by type identifier
//   Scene                        one scene while it runs
//   SceneManager                 the current scene and scene changes
//   SceneChangedEvent            announces a scene change
//   SceneAsset                   a scene file as an asset
//   SceneFile                    reads and writes scene files
//   Snapshot, SceneSnapshots     saved states of a scene
//   SnippetAsset                 a saved object tree placed into scenes
//   SelectionManager             the editor's selection
//   FocusManager                 the object that holds the focus
//   HitTest                      which object the pointer reaches (free functions)
//   PhysicsManager               the physics world of a scene
//   NavigationGrid               the path-finding grid

namespace Tvr
{
class GameComponent;
class GameObject;
class GameObjectReference;
class GameObjectFinder;
class ListGameObjectFinder;
class SceneGameObjectFinder;
class GameObjectIterator;
struct GameObjectRecord;
struct ObjectInfo;
class GameObjectTransformCache;
class ReferenceMonitor;
class ComponentProcessor;
class ProcessorRegistry;
struct ProcessorEntry;
class SnippetMarker;
class BoundsOutline;
class Scene;
class SceneManager;
class SceneChangedEvent;
class SceneAsset;
class SceneFile;
class Snapshot;
class SceneSnapshots;
class SnippetAsset;
class SelectionManager;
class FocusManager;
class PhysicsManager;
class NavigationGrid;
} // namespace Tvr
