#pragma once
// Installs a hook table (variable scopes, list services, debug-manager services) for the
// lifetime of the object and puts back the table it replaced. Every engine instance's Init installs the
// real tables, so a test installs its own after creating the instances it needs.

#include "engine/core/DebugManager.h"
#include "engine/data/ListServices.h"
#include "engine/data/VariableScopes.h"

namespace Tvr::Test
{
template <class Table, const Table& (*Get)(), void (*Set)(const Table&)> class ScopedTable
{
public:
    explicit ScopedTable(const Table& table) : mPrevious(Get()) { Set(table); }
    ~ScopedTable() { Set(mPrevious); }
    ScopedTable(const ScopedTable&) = delete;
    ScopedTable& operator=(const ScopedTable&) = delete;

private:
    Table mPrevious;
};

namespace Detail
{
inline const ListServices& GetLists()
{
    return GetListServices();
}
inline void SetLists(const ListServices& services)
{
    GetListServices() = services;
}
} // namespace Detail

using ScopedVariableScopes = ScopedTable<VariableScopes::Access, &VariableScopes::Get, &VariableScopes::Install>;
using ScopedListServices = ScopedTable<ListServices, &Detail::GetLists, &Detail::SetLists>;
using ScopedDebugServices = ScopedTable<DebugManager::Services, &DebugManager::GetServices, &DebugManager::SetServices>;
} // namespace Tvr::Test
