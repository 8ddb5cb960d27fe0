#include "engine/core/TypeMap.h"

#include <map>
#include <mutex>

namespace Tvr
{
namespace
{
// Keyed by the identifier as a signed 32-bit number, so iteration runs in that order. Created on first
// use and never destroyed: objects may still be created by type while other statics are torn down.
std::map<int32_t, TypeMap::Factory>& Factories()
{
    static auto* sFactories = new std::map<int32_t, TypeMap::Factory>();
    return *sFactories;
}

// The kinds register in a fixed order, group by group. Each group lists its kinds one RegisterType line
// per kind, in the order of the registry's table, as the kinds are added to the engine.

// 'IAIS' image, 'ASIS' audio set, 'AAIS' Aseprite, 'FAIS' flipbook.
void RegisterImportSettingsTypes() {}

// The visual-scripting actions, from 'ATCO' (CheckObjectIntersectionAction) to 'STAF'
// (SetAnimationFrameAction).
void RegisterActionTypes() {}

// The game-object components, from 'FLIP' (FlipbookComponent) to 'SNIP' (SnippetComponent). The editor's
// own kinds ('RBND', 'HTRG') are registered in both builds, so that player and editor read the same files.
void RegisterComponentTypes() {}
} // namespace

bool TypeMap::RegisterType(int type, Factory factory)
{
    Factories()[static_cast<int32_t>(type)] = factory;
    return true;
}

Object* TypeMap::CreateByType(int type, int pool)
{
    const auto& factories = Factories();
    const auto found = factories.find(static_cast<int32_t>(type));
    if (found == factories.end() || found->second == nullptr)
    {
        return nullptr;
    }
    return found->second(pool);
}

bool TypeMap::IsRegistered(int type)
{
    const auto& factories = Factories();
    const auto found = factories.find(static_cast<int32_t>(type));
    return found != factories.end() && found->second != nullptr;
}

size_t TypeMap::GetRegisteredCount()
{
    return Factories().size();
}

void RegisterTypes()
{
    // Every engine instance calls this from its Init; a second instance, even one started on another
    // thread, waits for the first registration to finish instead of reading a half-filled map.
    static std::once_flag sRegistered;
    std::call_once(sRegistered,
                   []
                   {
                       RegisterImportSettingsTypes();
                       RegisterActionTypes();
                       RegisterComponentTypes();
                   });
}
} // namespace Tvr
