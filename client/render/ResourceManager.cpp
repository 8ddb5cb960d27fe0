#include "client/render/ResourceManager.h"

#include <algorithm>
#include <cctype>

namespace
{
std::string ToLower(const char* name)
{
    std::string lower = name != nullptr ? name : "";
    for (char& c : lower)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}
} // namespace

ResourceManager::~ResourceManager()
{
    FreeAllResources();
}

Resource* ResourceManager::FindResourceByName(const char* name)
{
    const std::string lower = ToLower(name);
    for (Resource* r : mResources)
    {
        if (r->mName == lower)
        {
            return r;
        }
    }
    return nullptr;
}

Resource* ResourceManager::CreateResource(const char* name)
{
    if (Resource* existing = FindResourceByName(name))
    {
        return existing;
    }
    const std::string lower = ToLower(name);
    Resource* r = AllocateResource(lower.c_str());
    if (r == nullptr)
    {
        return nullptr;
    }
    mResources.push_back(r);
    r->CreateResource();
    return r;
}

Resource* ResourceManager::LoadResource(const char* name)
{
    if (Resource* existing = FindResourceByName(name))
    {
        return existing;
    }
    Resource* r = CreateResource(name);
    if (r != nullptr)
    {
        r->LoadResource();
    }
    return r;
}

void ResourceManager::AddResource(Resource* r)
{
    if (r != nullptr)
    {
        mResources.push_back(r);
    }
}

void ResourceManager::FreeAllResources()
{
    std::vector<Resource*> resources;
    resources.swap(mResources);
    for (Resource* r : resources)
    {
        delete r;
    }
}

void ResourceManager::FreeResource(Resource* r)
{
    auto it = std::find(mResources.begin(), mResources.end(), r);
    if (it != mResources.end())
    {
        mResources.erase(it);
        delete r;
    }
}

void ResourceManager::FreeResources(std::vector<Resource*>& list)
{
    if (list.empty())
    {
        return;
    }
    // One sort and a binary search per held resource keeps large batches at n log n.
    std::sort(list.begin(), list.end());
    std::vector<Resource*> kept;
    kept.reserve(mResources.size());
    std::vector<Resource*> doomed;
    for (Resource* r : mResources)
    {
        (std::binary_search(list.begin(), list.end(), r) ? doomed : kept).push_back(r);
    }
    mResources.swap(kept);
    list.clear();
    for (Resource* r : doomed)
    {
        delete r;
    }
}
