#pragma once

#include "client/render/TypedResourceManager.h"
#include "gpu/Gpu.h"

#include <string>

// A shader program described by a ".prog" file: XML with the root "Program" and the children
// "VertexShader" and "FragmentShader", each naming a GLSL 330 source through its "File" attribute,
// relative to sShaderSearchDirectory. Both are read through the host's file system (gFileSystem).
class RenderProgram : public Resource
{
public:
    struct shaderInfo_t
    {
        std::string file;
        // Stays invalid: the program keeps its own copy of the source (a deferred program).
        Tvr::Gpu::ShaderHandle handle;
        // The GLSL text while the description is read.
        std::string source;
    };

    explicit RenderProgram(const char* name) : Resource(name) {}
    // Destroys the program (and with it its shaders) when valid.
    ~RenderProgram() override;

    // Reads the description named by mName and its shader sources; the program compiles and links at its
    // first draw (Tvr::Gpu::createDeferredProgram). A description or source that cannot be read leaves an
    // invalid handle.
    void LoadResource() override;
    // Reads the shader sources a whole description (zero-terminated) names.
    void Parse(const char* text);
    void LoadShader(const char* file, shaderInfo_t& info);

    shaderInfo_t mVertexShader;
    shaderInfo_t mFragmentShader;
    Tvr::Gpu::ProgramHandle mProgram;

    // Folder prefix of shader sources, joined to a file name by plain concatenation (ends with "/").
    static const char* sShaderSearchDirectory;
    static TypedResourceManager<RenderProgram> mResourceManager;
};
