#pragma once

#include "client/render/ResourceManager.h"

// A manager whose AllocateResource makes a T with the given name and T's defaults.
template <typename T> class TypedResourceManager : public ResourceManager
{
public:
    Resource* AllocateResource(const char* name) override { return new T(name); }
};
