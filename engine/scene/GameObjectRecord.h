#pragma once
// The archive record of one game object (the 'GOBJ' entry with its fixed fields below 'INFO', its
// components, bounds, name, folder path, variables and lists), the flat ObjectInfo record through which
// the editor reads and edits an object, and access to a component's reflected fields by index.
//
// Scene files hold one record per object at the archive root; object-tree archives and snippets hold
// one per object of the tree. Writing a record never writes the object's children: the caller writes
// each object it wants, and reconnects parents after reading all of them.

#include "engine/core/CoreFwd.h"
#include "engine/core/Handle.h"

#include <cstdint>

struct FieldInstance;
struct StructDescription;

namespace Tvr
{
class Archive;
class GameObject;

/* Tags of the record */
namespace RecordTag
{
inline constexpr int kGameObject = MakeTypeID("GOBJ");
inline constexpr int kObjectInfo = MakeTypeID("INFO");
inline constexpr int kPositionX = MakeTypeID("POSX");
inline constexpr int kPositionY = MakeTypeID("POSY");
inline constexpr int kRotation = MakeTypeID("ROT!");
inline constexpr int kScaleX = MakeTypeID("SCLX");
inline constexpr int kScaleY = MakeTypeID("SCLY");
inline constexpr int kLayer = MakeTypeID("LAYR");
inline constexpr int kComponentCount = MakeTypeID("CCNT");
inline constexpr int kIdentifier = MakeTypeID("IDNT");
inline constexpr int kBoundsCount = MakeTypeID("BCNT");
inline constexpr int kParentIdentifier = MakeTypeID("PNID");
inline constexpr int kEnabled = MakeTypeID("ENBL");
inline constexpr int kInheritRotation = MakeTypeID("IROT");
inline constexpr int kPivotOffset = MakeTypeID("POFF");
inline constexpr int kLocked = MakeTypeID("LOCK");
inline constexpr int kFlags = MakeTypeID("FLAG");
inline constexpr int kChildIndex = MakeTypeID("CDIX");
inline constexpr int kBounds = MakeTypeID("GCBN");
inline constexpr int kName = MakeTypeID("GCNM");
inline constexpr int kLayerPath = MakeTypeID("GCLM");
inline constexpr int kVariables = MakeTypeID("VRDB");
inline constexpr int kLists = MakeTypeID("LIST");
} // namespace RecordTag

// Sizes of the packed record of files older than the 'INFO' form. Only the long form carries inherit
// rotation and the pivot offset.
inline constexpr uint64_t kLegacyRecordShortSize = 120;
inline constexpr uint64_t kLegacyRecordLongSize = 128;

// The flat record of one object for the editor. The text pointers point into the object's own strings
// and stay valid until the name or path changes; null when the object has no such string.
struct ObjectInfo
{
    const char* name = nullptr;
    const char* layerFolderPath = nullptr;
    float positionX = 0.0f;
    float positionY = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float rotation = 0.0f;
    int32_t layer = 0;
    uint8_t inheritRotation = 0;
    uint8_t locked = 0;
    // Position X, position Y, rotation, scale X, scale Y: each reference's variable identifier (0 for a
    // literal) and, for a bound reference, the value its object reference holds (0 when it has none).
    uint64_t variableIdentifiers[5] = {};
    uint64_t objectIdentifiers[5] = {};
    int32_t componentCount = 0;
};

// Adds the object's record under parent (-1 for the archive root). forPlay is handed on unchanged to
// every component and to the object's variables and lists.
void SerializeGameObject(const Handle<GameObject>& object, Handle<Archive> archive, int parent, bool forPlay);
// Reads the record whose 'GOBJ' entry is entry into an object created and initialised beforehand. Neither
// connects the parent nor adds the object to a scene. A missing field keeps the record's default; a
// damaged record yields what could be read.
void DeserializeGameObject(const Handle<GameObject>& object, Handle<Archive> archive, int entry);
// The record's persistent identifier without reading the object: 0 when the record holds none.
uint64_t DeserializePersistentID(Handle<Archive> archive, int entry);

ObjectInfo GetObjectInfo(const Handle<GameObject>& object);
// Applies names, the five transform references, inherit rotation and locked. The layer and the
// component count of the record are not applied.
void UpdateObjectInfo(const Handle<GameObject>& object, const ObjectInfo& info);
// A null text changes nothing. The layer is not renumbered here.
void SetLayerPath(const Handle<GameObject>& object, const char* path);

// Null (or nothing done) for a component index out of range.
const StructDescription* GetComponentDescription(const Handle<GameObject>& object, int index);
FieldInstance* GetComponentFields(const Handle<GameObject>& object, int index, bool duplicate);
void UpdateComponentFields(const Handle<GameObject>& object, FieldInstance* fields, int index);
} // namespace Tvr
