#pragma once
// Base of the render back end's named resources (textures, shader programs).

#include <string>

class Resource
{
public:
    explicit Resource(const char* name) : mName(name != nullptr ? name : "") {}
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual void LoadResource() {}
    virtual void SaveResource() {}
    // Called once, when a manager has just created the resource.
    virtual void CreateResource() {}

    std::string mName;
};
