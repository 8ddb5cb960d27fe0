/*
 * Gathers references and a map of identifier changes, then rewrites the references in one pass
 * over the list. Registering and recording may come in either order, but both must come before the
 * pass that is to see them.
 */
#include "engine/scene/ReferenceMonitor.h"

#include "engine/scene/GameObjectReference.h"

namespace Tvr
{
ReferenceMonitor::~ReferenceMonitor() = default;

void ReferenceMonitor::RegisterReference(const Handle<GameObjectReference>& reference)
{
    mMonitoredReferences.push_back(reference);
}

void ReferenceMonitor::IdentifierChanged(uint64_t oldIdentifier, uint64_t newIdentifier)
{
    mIdentifierChanges[oldIdentifier] = newIdentifier;
}

void ReferenceMonitor::AddAll(const Handle<ReferenceMonitor>& other)
{
    // Inserting a vector's own range into itself is not allowed, so merging with itself stops
    // here.
    if (!other.Valid() || other.Get() == this)
    {
        return;
    }
    mMonitoredReferences.reserve(mMonitoredReferences.size() + other->mMonitoredReferences.size());
    mMonitoredReferences.insert(mMonitoredReferences.end(), other->mMonitoredReferences.begin(),
                                other->mMonitoredReferences.end());
    mIdentifierChanges.insert(other->mIdentifierChanges.begin(), other->mIdentifierChanges.end());
}

void ReferenceMonitor::BringReferencesUpToDate()
{
    if (mIdentifierChanges.empty())
    {
        return;
    }
    for (const Handle<GameObjectReference>& reference : mMonitoredReferences)
    {
        if (!reference.Valid())
        {
            continue;
        }
        // With changes 5 to 9 and 9 to 12, a reference holding 5 ends this pass at 9; a second
        // call would move it on to 12.
        auto it = mIdentifierChanges.find(reference->GetValue());
        if (it != mIdentifierChanges.end())
        {
            reference->SetValue(it->second);
        }
    }
}
} // namespace Tvr
