#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <vector>

namespace Tvr
{
class TextDatabase;
class StringObject;

// The localised text databases of an engine instance and which of them is current.
class TextDatabaseManager : public Object
{
public:
    // Empty when no database is current.
    Handle<TextDatabase> GetCurrentTextDatabase() const { return mCurrentDatabase; }

private:
    std::vector<Handle<TextDatabase>> mDatabases;
    Handle<TextDatabase> mCurrentDatabase;
    Handle<StringObject> mCurrentDatabaseName;
};
} // namespace Tvr
