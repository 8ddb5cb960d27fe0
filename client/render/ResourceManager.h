#pragma once

#include "client/render/Resource.h"

#include <vector>

class ResourceManager
{
public:
    ResourceManager() = default;
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The resource by name (any case); created and loaded when missing. A resource that fails to load
    // stays registered, so a second call does not try again.
    virtual Resource* LoadResource(const char* name);
    // The first resource whose stored name equals the lower-cased name; null when none.
    virtual Resource* FindResourceByName(const char* name);
    // The resource by name (any case); created under the lower-cased name when missing.
    virtual Resource* CreateResource(const char* name);
    virtual Resource* AllocateResource(const char* name) = 0;

    // Appends r as it is (its name is not lower-cased); the manager owns it from then on.
    void AddResource(Resource* r);
    void FreeAllResources();
    // Frees r when the manager holds it.
    void FreeResource(Resource* r);
    // Frees every held resource that the list names (each once, duplicates or not) and empties the list.
    void FreeResources(std::vector<Resource*>& list);

    std::vector<Resource*> mResources;
};
