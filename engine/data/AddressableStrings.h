#pragma once
// Resolving addressable strings: "text:" followed by a key of the current text database, or
// "list:" name "[" row "]" "[" column "]" naming one cell of a list visible from an object. Wherever an
// action or the text component accepts a plain text or an asset path it also accepts one of these, and
// resolves it at the moment of use. Main thread only: lists and variables belong to the scene.

#include "engine/core/Handle.h"
#include "engine/data/ValueReference.h"

#include <string>
#include <vector>

namespace Tvr
{
class GameObject;

// The text the reference stands for now; the text itself when it is not addressable or cannot be
// resolved. Creates no object in the pool (resolving runs every frame, and pool slots are never reused). Every problem
// is reported to the debug log on the object's behalf. With dependencies given, the variables the result was read
// through are appended to it, and a failed list reference appends one empty reference as well, so a caller can resolve
// again when any of them changes.
std::string ResolveAddressableString(const char* text, Handle<GameObject> object, int pool,
                                     std::vector<ValueReference>* dependencies);

// One "** Reference ..." line under the Error tag in the debug log of the pool's engine instance.
// Nothing without a valid object or where the instance keeps no debug log.
void ReportReferenceFailure(Handle<GameObject> object, int pool, const char* referenceText, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
} // namespace Tvr
