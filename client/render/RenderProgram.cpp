#include "client/render/RenderProgram.h"

#include "client/host/FileSystem_Base.h"
#include "client/host/File_Disk.h"

#include <tinyxml.h>

#include <cstdint>
#include <memory>
#include <vector>

const char* RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
TypedResourceManager<RenderProgram> RenderProgram::mResourceManager;

namespace
{
// The whole file through the host's file system (its search folder, then the project's), so that a
// program finds the descriptions and sources it ships wherever it was started from; without a host file
// system (tools and tests that draw) the name is a path from the working folder. The bytes are followed
// by a terminating zero byte; empty when the file cannot be read.
std::vector<char> ReadWholeFile(const char* name)
{
    std::unique_ptr<File_Disk> file(gFileSystem != nullptr ? gFileSystem->FileRead(name)
                                                           : new File_Disk(name, name, FILE_MODE_READ, false));
    std::vector<char> bytes;
    if (file == nullptr || !file->IsOpen() || file->Length() >= static_cast<uint64_t>(SIZE_MAX))
    {
        return bytes;
    }
    bytes.assign(static_cast<size_t>(file->Length()) + 1, '\0');
    const size_t read = file->Read(bytes.data(), bytes.size() - 1);
    bytes.resize(read + 1);
    bytes[read] = '\0';
    return bytes;
}
} // namespace

RenderProgram::~RenderProgram()
{
    if (Tvr::Gpu::isValid(mProgram))
    {
        Tvr::Gpu::destroy(mProgram);
    }
}

void RenderProgram::LoadResource()
{
    const std::vector<char> text = ReadWholeFile(mName.c_str());
    if (text.empty())
    {
        return;
    }
    Parse(text.data());
    // Compiled and linked at the first draw: a player starts without the programs its game never uses.
    mProgram =
        Tvr::Gpu::createDeferredProgram(mVertexShader.source.c_str(), mFragmentShader.source.c_str(), mName.c_str());
    mVertexShader.source = std::string();
    mFragmentShader.source = std::string();
}

void RenderProgram::Parse(const char* text)
{
    TiXmlDocument document;
    document.Parse(text, nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.FirstChildElement("Program");
    const TiXmlElement* vertex = root != nullptr ? root->FirstChildElement("VertexShader") : nullptr;
    const TiXmlElement* fragment = root != nullptr ? root->FirstChildElement("FragmentShader") : nullptr;
    if (vertex == nullptr || fragment == nullptr)
    {
        return;
    }
    if (const char* name = vertex->Attribute("File"))
    {
        LoadShader(name, mVertexShader);
    }
    if (const char* name = fragment->Attribute("File"))
    {
        LoadShader(name, mFragmentShader);
    }
}

void RenderProgram::LoadShader(const char* file, shaderInfo_t& info)
{
    const std::string path = std::string(sShaderSearchDirectory != nullptr ? sShaderSearchDirectory : "") + file;
    info.file = file;
    info.handle = {};
    const std::vector<char> text = ReadWholeFile(path.c_str());
    info.source = text.size() > 1 ? std::string(text.data()) : std::string();
}
