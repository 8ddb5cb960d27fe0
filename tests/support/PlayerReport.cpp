/*
 * Turns the text of a run's report back into values, one line at a time. Parse picks out lines by
 * their prefix and hands each object line to ParseObject, which takes the quoted name with
 * ReadQuoted and reads the rest as words split at whitespace. Parse stops at the first malformed
 * line, so after a failure the report may hold what was read before it. Only once the text is used
 * up does it compare the stated count with the objects collected.
 */
#include "tests/support/PlayerReport.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace Tvr::Test
{
namespace
{
// Reads the quoted name at text[at] and moves `at` past its closing quote.
bool ReadQuoted(const std::string& text, size_t& at, std::string& name)
{
    if (at >= text.size() || text[at] != '"')
    {
        return false;
    }
    name.clear();
    for (++at; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c == '"')
        {
            ++at;
            return true;
        }
        if (c != '\\')
        {
            name += c;
            continue;
        }
        if (++at >= text.size())
        {
            return false;
        }
        // `\x41` becomes 'A': both digits are required, and `at` is left on the last one for the
        // loop's ++at to step past. Any other escaped character stands for itself, so `\"` gives a
        // quote without ending the name.
        if (text[at] == 'x')
        {
            if (at + 2 >= text.size())
            {
                return false;
            }
            unsigned value = 0;
            const char* first = text.data() + at + 1;
            auto [ptr, error] = std::from_chars(first, first + 2, value, 16);
            // from_chars stops quietly at the first non-hex character: "4g" would yield 4, and
            // only the pointer check rejects it.
            if (error != std::errc() || ptr != first + 2)
            {
                return false;
            }
            name += static_cast<char>(value);
            at += 2;
        }
        else
        {
            name += text[at];
        }
    }
    return false;
}

bool ReadFloat(std::istringstream& words, float& value)
{
    std::string word;
    if (!(words >> word))
    {
        return false;
    }
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    // The whole word must be used up, so "1.5x" fails instead of reading as 1.5.
    return end != word.c_str() && *end == '\0';
}

bool ParseObject(const std::string& line, ReportedObject& object)
{
    object = ReportedObject();
    object.line = line;
    // sizeof counts the terminating null, hence the - 1: `at` becomes 7, the index of the opening
    // quote.
    size_t at = sizeof("object ") - 1;
    if (!ReadQuoted(line, at, object.name))
    {
        return false;
    }
    std::istringstream words(line.substr(at));
    std::string keyword;
    if (!(words >> keyword) || keyword != "position" || !ReadFloat(words, object.x) || !ReadFloat(words, object.y) ||
        !(words >> keyword) || keyword != "rotation" || !ReadFloat(words, object.rotation) || !(words >> keyword) ||
        keyword != "components")
    {
        return false;
    }
    std::string type;
    while (words >> type)
    {
        // A lone "-" adds no entry, so `components -` leaves the list empty.
        if (type != "-")
        {
            object.components.push_back(type);
        }
    }
    return true;
}
} // namespace

bool ReportedObject::Has(const std::string& type) const
{
    for (const std::string& component : components)
    {
        if (component == type)
        {
            return true;
        }
    }
    return false;
}

bool PlayerReport::Parse(const std::string& text, std::string& error)
{
    *this = PlayerReport();
    std::istringstream lines(text);
    std::string line;
    bool sawScene = false;
    while (std::getline(lines, line))
    {
        if (line.rfind("scene: ", 0) == 0)
        {
            scene = line.substr(7);
            sawScene = true;
        }
        else if (line.rfind("objects: ", 0) == 0)
        {
            const char* first = line.data() + 9;
            const char* last = line.data() + line.size();
            auto [ptr, failure] = std::from_chars(first, last, objectCount);
            // Anything after the digits, even a space, makes the count malformed.
            if (failure != std::errc() || ptr != last)
            {
                error = "bad object count: " + line;
                return false;
            }
        }
        else if (line.rfind("object ", 0) == 0)
        {
            ReportedObject object;
            if (!ParseObject(line, object))
            {
                error = "bad object line: " + line;
                return false;
            }
            objects.push_back(object);
        }
    }
    // The reset set objectCount to -1, so a negative value here means that no count line came, or
    // that it held a negative number.
    if (!sawScene || objectCount < 0)
    {
        error = "no \"scene:\" or \"objects:\" line in the report";
        return false;
    }
    if (static_cast<size_t>(objectCount) != objects.size())
    {
        error =
            "the report counts " + std::to_string(objectCount) + " objects but lists " + std::to_string(objects.size());
        return false;
    }
    return true;
}

const ReportedObject* PlayerReport::Find(const std::string& name) const
{
    for (const ReportedObject& object : objects)
    {
        if (object.name == name)
        {
            // Points into `objects`, so it dangles once the report is parsed again or destroyed.
            return &object;
        }
    }
    return nullptr;
}
} // namespace Tvr::Test
