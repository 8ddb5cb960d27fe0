#pragma once
// Object-tree archives: a set of game objects, each with its whole subtree, as one archive of 'GOBJ'
// records, and back into new live objects. Snippets and the editor's copy, paste and duplicate commands
// store parts of a scene this way.
//
// The records of every archived tree are siblings under one parent entry, in depth-first order with each
// parent before its children. The tree shape lives only in each record's parent identifier and child
// index; a tree root is written detached (no parent, child index -1), so it carries its world transform.

#include "engine/core/Handle.h"

#include <vector>

namespace Tvr
{
class Archive;
class GameObject;

// Writes the object's record under parent (-1 for the archive root), then each child's subtree in child
// order, all under the same parent entry.
void SerializeObjectTree(Handle<Archive> archive, Handle<GameObject> object, int parent, bool playerForm);
// Archives each listed object with its subtree into one new archive in the pool; an object that is also
// below another listed object is written twice. The records are in player form in a player instance.
// Every listed object ends where it started in its hierarchy. An empty list gives an empty handle.
Handle<Archive> ArchiveGameObjects(const std::vector<Handle<GameObject>>& objects, int pool);
// The object and its subtree, in the object's own pool.
Handle<Archive> ArchiveGameObject(Handle<GameObject> object);
// Creates one new object in the pool per 'GOBJ' record of the archive, in record order, appends them to
// objects and reconnects their parents. With individualize set every new tree gets fresh persistent
// identifiers, and references made while reading that named an old identifier now name the new one;
// references to objects outside the archive keep their values. The new objects join no scene.
void UnarchiveGameObject(Handle<Archive> archive, std::vector<Handle<GameObject>>& objects, bool individualize,
                         int pool);
// A copy put where its source stands, under the same parent (a duplicate, a rebuilt snippet instance),
// takes the source's own transform values exactly: its literals, and its bindings to variables, a binding
// to the source's own variable naming the copy instead. No variable is written.
void TakeTransformValues(GameObject& copy, const GameObject& source);
// The entry index of every 'GOBJ' record of the archive, in entry order: record position i of the
// archive is the i-th object UnarchiveGameObject creates.
void CollectGameObjectRecords(const Archive& archive, std::vector<int>& entries);
} // namespace Tvr
