#pragma once
// List cells built the way the list database stores them (header-only: only suites that link the data
// folder use it).

#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ValueReference.h"

#include <cstdint>

namespace Tvr::Test
{
inline ListDatabase::ListItem TextCell(const char* text, int pool)
{
    ListDatabase::ListItem item;
    item.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::String);
    item.mText = StringObject::CreateFromCString(text, pool);
    return item;
}

inline ListDatabase::ListItem NumberCell(double value)
{
    ListDatabase::ListItem item;
    item.mValue = ValueReference(value);
    return item;
}
} // namespace Tvr::Test
