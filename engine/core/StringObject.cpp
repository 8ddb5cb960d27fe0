#include "engine/core/StringObject.h"

#include "engine/core/ObjectTracker.h"

#include <cstring>

namespace Tvr
{
Handle<StringObject> StringObject::CreateFromCString(const char* text, int pool)
{
    Handle<StringObject> result(ObjectTracker::CreateObject<StringObject>(pool));
    result->Set(text);
    return result;
}

Handle<StringObject> StringObject::CreateFromStdString(const std::string& text, int pool)
{
    Handle<StringObject> result(ObjectTracker::CreateObject<StringObject>(pool));
    result->Set(text);
    return result;
}

void StringObject::Set(const char* text)
{
    if (text == nullptr)
    {
        mText.clear();
    }
    else
    {
        mText.assign(text);
    }
}

void StringObject::Set(const std::string& text)
{
    mText = text;
}

void StringObject::Set(const char* text, int start, int length)
{
    mText.assign(text + start, static_cast<size_t>(length < 0 ? 0 : length));
}

void StringObject::Set(const Handle<StringObject>& other)
{
    if (!other.Valid())
    {
        mText.clear();
        return;
    }
    // Up to the first NUL byte: the other string may hold embedded NULs.
    const std::string& source = other->mText;
    mText.assign(source.c_str(), std::strlen(source.c_str()));
}

void StringObject::Reserve(int capacity)
{
    if (capacity > 0)
    {
        mText.reserve(static_cast<size_t>(capacity));
    }
}
} // namespace Tvr
