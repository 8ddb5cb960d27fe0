#pragma once

#include "engine/core/DescribableObject.h"
#include "engine/core/Handle.h"

#include <cstdint>

struct StructDescription;

namespace Tvr
{
class Archive;

// The base of every component kind. A kind declares `static constexpr uint32_t kTypeIdentifier` (the
// value its GetTypeIdentifier returns, which GameObject's component templates compare) and a static
// `Object* Factory(int pool)` for the type map; GameComponentKind gives both. The base holds no data, and
// its defaults suit a kind without settings: no fields, no description, the common archive form.
class GameComponent : public DescribableObject
{
public:
    ~GameComponent() override;
    void Init() override {}
    void Shutdown() override {}

    FieldInstance* GetInfo(bool duplicate) override { return nullptr; }
    void UpdateInfo(const FieldInstance* fields) override {}

    // Adds the component's entry under parent and returns its index (-1 when nothing could be added).
    // The base writes the common form: type and 4-byte payload both the type identifier. Kinds write
    // their settings as children of that entry; forPlay is set when the archive is made for playing.
    virtual int Serialize(Handle<Archive> archive, int parent, bool forPlay) const;
    // Reads the settings back from the component's entry; a missing setting keeps its default.
    virtual void Deserialize(Handle<Archive> archive, int entry);
    // The kind's static description; null for a kind without editable settings.
    virtual const StructDescription* Describe() { return nullptr; }
};
} // namespace Tvr
