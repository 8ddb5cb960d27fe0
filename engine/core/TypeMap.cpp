#include "engine/core/TypeMap.h"

#include <map>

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
} // namespace Tvr
