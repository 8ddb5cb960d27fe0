// The project's files as MCP resources: "resources/list", "resources/read" (text for valid UTF-8 of a
// "text/" type, base64 otherwise) and "resources/templates/list" (none). They run on the editor thread
// like the tools, because the project tree belongs to it.
#include "editor/shell/EditorShell.h"
#include "editor/windows/ProjectTree.h"
#include "engine/core/TextUtilities.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpProjectFiles.h"

#include <fstream>
#include <iterator>

namespace
{
McpJson ResourcesList(const McpJson& params, const std::string&)
{
    McpJson resources = McpJson::array();
    if (EditorShell::Get().projectTree != nullptr)
    {
        ListProjectFiles(*EditorShell::Get().projectTree, resources);
    }
    McpJson result = McpJson::object();
    result["resources"] = std::move(resources);
    // The list is never split: a cursor only gets the empty "no more" answer.
    if (params.is_object() && params.contains("cursor"))
    {
        result["nextCursor"] = "";
    }
    return result;
}

McpJson ResourcesRead(const McpJson& params, const std::string&)
{
    if (!params.is_object() || !params.contains("uri"))
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'uri' parameter");
    }
    const std::string uri = params["uri"].get<std::string>();
    std::string path;
    const DirectoryItem* item =
        ProjectPathFromUri(uri, path) ? FindDirectoryItem(EditorShell::Get().projectTree, path.c_str()) : nullptr;
    if (item == nullptr || item->kind != 0)
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Resource not found: " + uri);
    }
    const std::string mime = MimeTypeForExtension(static_cast<const FileDescription*>(item)->extension);
    std::ifstream file(item->fullPath, std::ios::binary);
    if (!file.is_open())
    {
        throw mcp::mcp_exception(McpErrorCode::kInternalError, "Failed to open resource: " + uri);
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    McpJson contents = McpJson::object();
    contents["uri"] = uri;
    contents["mimeType"] = mime;
    // Valid UTF-8 is exactly what sanitizing leaves unchanged.
    if (mime.compare(0, 5, "text/") == 0 && SanitizeUtf8(bytes) == bytes)
    {
        contents["text"] = bytes;
    }
    else
    {
        contents["blob"] = Tvr::Base64Encode(bytes.data(), bytes.size());
    }
    McpJson result = McpJson::object();
    result["contents"] = McpJson::array({std::move(contents)});
    return result;
}

McpJson ResourceTemplatesList(const McpJson&, const std::string&)
{
    McpJson result = McpJson::object();
    result["resourceTemplates"] = McpJson::array();
    return result;
}
} // namespace

void RegisterResourceMethods(McpProtocolServer& server)
{
    server.registerMethod("resources/list", QueuedToolHandler(&ResourcesList));
    server.registerMethod("resources/read", QueuedToolHandler(&ResourcesRead));
    server.registerMethod("resources/templates/list", QueuedToolHandler(&ResourceTemplatesList));
}
