// Linked GL programs kept on disk as the driver's own binaries between runs (program binaries: OpenGL 4.1,
// or GL_ARB_get_program_binary), so that a later run loads them instead of compiling their sources. On
// Mesa a warm shader cache already skips most of the work of a compile, but the first glCompileShader of a
// process still builds the GLSL compiler's whole library of built-in functions, several megabytes that stay
// for the life of the process; a run that loads every program it draws with never calls the compiler.
#pragma once

#include <cstdint>
#include <string>

namespace Tvr::Gpu
{
class ProgramBinaryCache
{
public:
    // Needs a current context (the driver's identity goes into every key, with linkSettings: whatever else
    // the caller's link puts into a program, such as its attribute locations). An empty folder, a folder
    // that cannot be made, or a driver without program binaries leaves the cache closed: every call does
    // nothing.
    void Open(const std::string& folder, const std::string& linkSettings = std::string());
    bool IsOpen() const { return !mFolder.empty(); }

    // Loads the binary kept for these sources into program (a name from glCreateProgram): true when the
    // program is linked from it. A file that is damaged, truncated, made for another driver or refused by
    // the driver is removed, and false is returned (the caller compiles the sources).
    bool Load(uint32_t program, const std::string& vertexSource, const std::string& fragmentSource) const;
    // Keeps the binary of program, linked from these sources (a temporary file renamed into place, so that
    // a run that ends half-way leaves no partial binary behind).
    void Store(uint32_t program, const std::string& vertexSource, const std::string& fragmentSource) const;

    // The file that holds the binary for these sources (empty while closed).
    std::string PathFor(const std::string& vertexSource, const std::string& fragmentSource) const;

private:
    uint64_t KeyFor(const std::string& vertexSource, const std::string& fragmentSource) const;

    std::string mFolder;
    // Vendor, renderer and version strings (a binary is only ever offered to the driver that made it) and
    // the link settings.
    std::string mDriver;
};
} // namespace Tvr::Gpu
