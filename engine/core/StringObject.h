#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace Tvr
{
// Plain whitespace: space, tab, line feed and carriage return. Vertical tab and form feed are not.
inline bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The engine's string: a reference-counted byte string, by convention UTF-8. Operations that make a new
// string put it in the pool of the string they start from. Where another string is passed by handle, its
// text counts up to its first NUL byte; an invalid handle counts as no text (see each operation).
class StringObject : public Object
{
public:
    // Orders maps keyed by strings: byte-wise, case-sensitive, a prefix before its extensions. Invalid
    // handles come before every string and are equivalent to one another.
    struct Comparator
    {
        bool operator()(const Handle<StringObject>& a, const Handle<StringObject>& b) const;
    };

    /* Creation: each returns a handle holding the only reference */
    static Handle<StringObject> CreateFromCString(const char* text, int pool);
    static Handle<StringObject> CreateFromStdString(const std::string& text, int pool);

    /* Setting and reading */
    void Set(const char* text);
    void Set(const std::string& text);
    // Exactly length bytes from text + start; the source is not searched for a NUL.
    void Set(const char* text, int start, int length);
    void Set(const Handle<StringObject>& other);
    // Valid until the string changes.
    const char* CString() const { return mText.c_str(); }
    int Length() const { return static_cast<int>(mText.size()); }
    void Reserve(int capacity);
    const std::string& GetStdString() const { return mText; }

    /* Formatting: printf-style, always in the "C" numeric locale, no length limit */
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Leaves buffer[size - 1] NUL; returns the formatted length when it fit in size - 1 bytes, else -1.
    static int vsnPrintf(char* buffer, int size, const char* format, va_list arguments)
        __attribute__((format(printf, 3, 0)));

    /* Editing */
    void Append(const char* text);
    void Append(const Handle<StringObject>& other);
    void Prepend(const char* text);
    void Prepend(const Handle<StringObject>& other);
    // Removes [start, end); an end past the text or before start removes from start to the end.
    void Remove(int start, int end);
    // Replaces every occurrence, including those earlier replacements create.
    void Replace(const char* find, const char* with);
    void ReplaceCharacter(char from, char to);
    void RTrim();
    void LTrim();
    void Trim();
    void RemoveWhitespace();
    void Escape();
    void Unescape();
    // ASCII letters only; the rest of the text is rewritten in shortest UTF-8 form.
    void ToLower();
    void ToUpper();

    /* Searching and comparing */
    int FindFirst(const char* text) const;
    int FindLast(const char* text) const;
    int Compare(const char* text) const;
    int Compare(const Handle<StringObject>& other) const;
    bool Equals(const char* text) const;
    bool Equals(const Handle<StringObject>& other) const;
    bool EqualsIgnoreCase(const char* text) const;
    bool EqualsIgnoreCase(const Handle<StringObject>& other) const;
    // The same comparison on plain texts: equal lengths, ASCII letters compared without case.
    static bool EqualTextsIgnoreCase(std::string_view a, std::string_view b);
    bool StartsWith(const char* text) const;
    bool StartsWith(const Handle<StringObject>& other) const;
    bool EndsWith(const char* text) const;
    bool EndsWith(const Handle<StringObject>& other) const;
    bool Contains(const char* text) const;
    bool Contains(const Handle<StringObject>& other) const;
    bool ContainsIgnoreCase(const char* text) const;
    bool ContainsIgnoreCase(const Handle<StringObject>& other) const;
    // Points into this string just after the last '.' that has a byte after it; the whole text when there
    // is none. Valid until the string changes.
    const char* GetFilenameExtension() const;

    /* Making new strings, in this string's pool */
    // Bytes [start, end), limited to the text; an end before start gives the rest of the text.
    Handle<StringObject> SubString(int start, int end) const;
    // Appends the pieces between separators and every separator as a token of its own; never an empty piece.
    void Tokenize(std::vector<Handle<StringObject>>& out, const char* separators) const;

private:
    std::string mText;
};

// Appends the text with newline, return, tab, form feed, backslash and double quote written as their
// backslash escapes (the form Escape gives and Unescape reads).
void AppendEscaped(std::string& out, const char* text, size_t length);
} // namespace Tvr
