#pragma once
// What a component or action kind's record names outside itself: project files by their path, and text
// database keys. Each kind's settings table lists its own rows of either sort when it is first built, so
// that whatever renames, moves or checks files and keys (the editor's renames and repairs, its missing-file
// check) finds every reference a scene or snippet holds, through the kinds themselves and nowhere else.

#include "engine/core/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
class Archive;
class Object;

enum class ReferenceKind : uint8_t
{
    // A path relative to the project folder.
    FilePath,
    TextKey,
};

struct KindReference
{
    // The row's entry among the children of the kind's own entry; -1 (kSettingPayload): the kind's own
    // entry holds the text.
    int32_t tag = 0;
    ReferenceKind kind = ReferenceKind::FilePath;
    // Reads this row alone back into a live kind from a record of the kind (entry: the kind's own, index:
    // the row's entry), as reading the whole record would; every other setting stays as it is.
    void (*read)(Object& kind, const void* row, const Handle<Archive>& archive, int entry, int index,
                 int pool) = nullptr;
    const void* row = nullptr;
};

// Called by each settings table once, when it is built; a second list for a type is ignored.
void RegisterKindReferences(int32_t type, std::vector<KindReference> references);
// The kind's list, building its table first (by making one of the kind in the pool) when no list is known
// yet; empty for a kind that names nothing, null for a type that is no component or action kind.
const std::vector<KindReference>* GetKindReferences(int32_t type, int pool);

// One reference of an archive: the kind's own entry, the entry holding the text (the kind's own for a
// payload), the kind's type, and its text as stored (up to its first NUL).
struct ArchiveReference
{
    int entry = -1;
    int index = -1;
    int32_t type = 0;
    const KindReference* reference = nullptr;
    std::string text;
};
// Every reference held by the components of the object records (the children of 'GOBJ' entries) and the
// actions of the sequences ('ATSQ') of an archive of game objects (a scene, a snippet), in entry order. An
// entry that holds no text is skipped.
std::vector<ArchiveReference> CollectArchiveReferences(const Archive& archive, int pool);

// A text of a list database an archive holds (a scene's lists, its objects', the project's): a cell ('LSTR',
// which may name a file, or a text key as "text:<key>"), or a list's link to the text or CSV file it is read
// from ('LAST'). Not kinds' references: a cell's text is a file's path only while that file exists.
struct ArchiveListText
{
    int index = -1;
    bool link = false;
    std::string text;
};
// Every such text of the archive, in entry order; an entry that holds no text is skipped.
std::vector<ArchiveListText> CollectArchiveListTexts(const Archive& archive);
} // namespace Tvr
