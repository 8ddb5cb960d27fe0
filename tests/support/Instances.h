#pragma once
// Engine instances as tests hold them (header-only).

#include "engine/app/AppRoot.h"
#include "engine/core/Handle.h"

namespace Tvr::Test
{
// Lets go of the held instance, if any, and takes its pool's instance out of service, so that it is
// destroyed as soon as nothing else holds it.
inline void ReleaseInstance(Handle<AppRoot>& root)
{
    if (!root.Valid())
    {
        return;
    }
    const int pool = root->GetPool();
    root.Clear();
    AppRoot::DeleteInstance(pool);
}
} // namespace Tvr::Test
