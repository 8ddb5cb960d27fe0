#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
class GameObjectReference;

// Collects the references made while a batch of objects is built, and the persistent identifiers those
// objects gave up, so that the batch's references can be rewritten to the new identifiers at the end.
class ReferenceMonitor : public Object
{
public:
    ~ReferenceMonitor() override;
    void Init() override {}
    void Shutdown() override {}

    // A reference registered twice is held twice.
    void RegisterReference(const Handle<GameObjectReference>& reference);
    // A later change of the same old identifier replaces the earlier one.
    void IdentifierChanged(uint64_t oldIdentifier, uint64_t newIdentifier);
    // Takes over the other monitor's references and changes; an old identifier this monitor already
    // knows keeps its own new identifier.
    void AddAll(const Handle<ReferenceMonitor>& other);
    // One pass: a reference holding an old identifier gets the mapped new one, which is not followed
    // further even when it is itself an old identifier. References and changes are kept.
    void BringReferencesUpToDate();

    const std::map<uint64_t, uint64_t>& GetIdentifierChanges() const { return mIdentifierChanges; }
    const std::vector<Handle<GameObjectReference>>& GetMonitoredReferences() const { return mMonitoredReferences; }

private:
    std::map<uint64_t, uint64_t> mIdentifierChanges;
    std::vector<Handle<GameObjectReference>> mMonitoredReferences;
};
} // namespace Tvr
