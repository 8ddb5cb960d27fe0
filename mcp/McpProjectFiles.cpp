#include "mcp/McpProjectFiles.h"

#include "editor/windows/ProjectTree.h"

void ListProjectFiles(const FolderDescription& folder, McpJson& records)
{
    for (const auto& child : folder.children)
    {
        if (child->kind == 1)
        {
            ListProjectFiles(static_cast<const FolderDescription&>(*child), records);
            continue;
        }
        const auto& file = static_cast<const FileDescription&>(*child);
        // A path that is not UTF-8 cannot be written into a JSON answer (nor named in a request): leaving it
        // out keeps the rest of the listing.
        if (SanitizeUtf8(file.relativePath) != file.relativePath)
        {
            continue;
        }
        McpJson record = McpJson::object();
        record["uri"] = "file://" + file.relativePath;
        record["name"] = file.name;
        record["mimeType"] = MimeTypeForExtension(file.extension);
        records.push_back(std::move(record));
    }
}

const char* MimeTypeForExtension(const std::string& extension)
{
    static const struct
    {
        const char* extension;
        const char* type;
    } kTypes[] = {
        {"png", "image/png"},  {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"bmp", "image/bmp"},  {"webp", "image/webp"}, {"tga", "image/x-tga"}, {"psd", "image/vnd.adobe.photoshop"},
        {"mp3", "audio/mpeg"}, {"wav", "audio/wav"},   {"ogg", "audio/ogg"},   {"flac", "audio/flac"},
        {"txt", "text/plain"}, {"csv", "text/csv"},    {"ttf", "font/ttf"},    {"otf", "font/otf"}};
    for (const auto& entry : kTypes)
    {
        if (extension == entry.extension)
        {
            return entry.type;
        }
    }
    return "application/octet-stream";
}
