#pragma once
// The scene report tavrel-player and tavrel-headless print after a counted run, read back into values so
// that tests can check what a real run left in the scene.

#include <string>
#include <vector>

namespace Tvr::Test
{
struct ReportedObject
{
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    // Four-letter type ids (or 0x%08X) in the object's component order.
    std::vector<std::string> components;
    // The line as printed, for failure messages.
    std::string line;

    bool Has(const std::string& type) const;
};

struct PlayerReport
{
    std::string scene;
    int objectCount = -1;
    std::vector<ReportedObject> objects;

    // Lines other than "scene:", "objects:" and "object ..." are skipped (the headless report has more).
    // False, with the reason, when one of those lines is malformed or one is missing.
    bool Parse(const std::string& text, std::string& error);
    // The first object of that name; null when none has it.
    const ReportedObject* Find(const std::string& name) const;
};
} // namespace Tvr::Test
