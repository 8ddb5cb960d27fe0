#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <string>

namespace Tvr
{
// The engine's string: a reference-counted byte string, by convention UTF-8. Operations that make a new
// string put it in the pool of the string they start from.
class StringObject : public Object
{
public:
    /* Creation: each returns a handle holding the only reference */
    static Handle<StringObject> CreateFromCString(const char* text, int pool);
    static Handle<StringObject> CreateFromStdString(const std::string& text, int pool);

    /* Setting and reading */
    void Set(const char* text);
    void Set(const std::string& text);
    void Set(const char* text, int start, int length);
    void Set(const Handle<StringObject>& other);
    const char* CString() const { return mText.c_str(); }
    int Length() const { return static_cast<int>(mText.size()); }
    void Reserve(int capacity);
    const std::string& GetStdString() const { return mText; }

private:
    std::string mText;
};
} // namespace Tvr
