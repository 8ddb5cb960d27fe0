#include "client/render/RenderProgram.h"

#include <tinyxml.h>

#include <memory>
#include <vector>

const char* RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
TypedResourceManager<RenderProgram> RenderProgram::mResourceManager;

namespace
{
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The whole file plus a terminating zero byte; empty when it cannot be read.
std::vector<char> ReadAll(std::FILE* file)
{
    std::vector<char> bytes;
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0)
    {
        return bytes;
    }
    const long length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        return bytes;
    }
    bytes.assign(size_t(length) + 1, '\0');
    const size_t read = std::fread(bytes.data(), 1, size_t(length), file);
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
    FilePtr file(std::fopen(mName.c_str(), "rb"));
    if (file == nullptr)
    {
        return;
    }
    Parse(file.get());
    file.reset();
    // Compiled and linked at the first draw: a player starts without the programs its game never uses.
    mProgram =
        Tvr::Gpu::createDeferredProgram(mVertexShader.source.c_str(), mFragmentShader.source.c_str(), mName.c_str());
    mVertexShader.source = std::string();
    mFragmentShader.source = std::string();
}

void RenderProgram::Parse(std::FILE* file)
{
    std::vector<char> text = ReadAll(file);
    if (text.empty())
    {
        return;
    }
    TiXmlDocument document;
    document.Parse(text.data(), nullptr, TIXML_ENCODING_UTF8);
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
    info.source.clear();
    FilePtr source(std::fopen(path.c_str(), "rb"));
    if (source == nullptr)
    {
        return;
    }
    const std::vector<char> text = ReadAll(source.get());
    info.source = text.size() > 1 ? std::string(text.data()) : std::string();
}
