#include "client/host/SceneReport.h"

#include "engine/app/AppRoot.h"
#include "engine/components/TextComponent.h"
#include "engine/core/StringObject.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"

#include <cstdint>
#include <cstdio>

namespace
{
void AppendNumber(std::string& out, float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(value));
    // A value that rounds to zero from below would read "-0.0000" in one run and "0.0000" in another
    // whose noise went the other way.
    out += std::string(text) == "-0.0000" ? "0.0000" : text;
}

// Control bytes (and, in a quoted name, quotes and backslashes) escaped: text from a game's files never
// starts a line of its own.
void AppendEscaped(std::string& out, const char* text, bool quoted)
{
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (quoted && (byte == '"' || byte == '\\'))
        {
            out += '\\';
            out += static_cast<char>(byte);
        }
        else if (byte < 0x20 || byte == 0x7F)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            out += escaped;
        }
        else
        {
            out += static_cast<char>(byte);
        }
    }
}

void AppendQuoted(std::string& out, const char* text)
{
    out += '"';
    AppendEscaped(out, text, true);
    out += '"';
}

void AppendType(std::string& out, uint32_t type)
{
    char letters[5] = {};
    bool readable = true;
    for (int i = 0; i < 4; ++i)
    {
        const char c = static_cast<char>((type >> (24 - 8 * i)) & 0xFF);
        readable = readable && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
        letters[i] = c;
    }
    if (readable)
    {
        out += letters;
        return;
    }
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08X", type);
    out += hex;
}
} // namespace

namespace
{
Tvr::Handle<Tvr::Scene> CurrentScene(std::string* path)
{
    Tvr::Handle<Tvr::Scene> scene;
    const Tvr::Handle<Tvr::AppRoot> root = Tvr::GetAppRoot();
    if (root.Valid() && root->GetSceneManager().Valid())
    {
        scene = root->GetSceneManager()->GetCurrentScene();
        const Tvr::Handle<Tvr::SceneAsset> asset = root->GetSceneManager()->GetCurrentSceneAsset();
        if (path != nullptr && asset.Valid() && asset->GetPath() != nullptr)
        {
            *path = asset->GetPath();
        }
    }
    return scene;
}
} // namespace

std::string CurrentScenePath()
{
    std::string path;
    return CurrentScene(&path).Valid() ? path : std::string();
}

bool ReadVariable(bool project, const std::string& name, double& value)
{
    Tvr::Handle<Tvr::VariableDatabase> variables;
    if (project)
    {
        const Tvr::Handle<Tvr::AppRoot> root = Tvr::GetAppRoot();
        if (root.Valid() && root->GetProject().Valid())
        {
            variables = root->GetProject()->GetProjectVariables();
        }
    }
    else if (const Tvr::Handle<Tvr::Scene> scene = CurrentScene(nullptr); scene.Valid())
    {
        variables = scene->GetSceneVariables();
    }
    const uint64_t identifier = variables.Valid() ? variables->FindByNameOrPath(name.c_str()) : 0;
    if (identifier == 0)
    {
        return false;
    }
    value = variables->Get(identifier);
    return true;
}

std::string DescribeCurrentScene()
{
    std::string path;
    const Tvr::Handle<Tvr::Scene> scene = CurrentScene(&path);
    std::string out = "scene: ";
    AppendEscaped(out, !scene.Valid() ? "-" : path.empty() ? "(unnamed)" : path.c_str(), false);
    if (!scene.Valid())
    {
        return out + "\nobjects: 0\n";
    }
    int count = 0;
    for (const Tvr::Handle<Tvr::GameObject>& object : scene->GetObjects())
    {
        count += object.Valid() ? 1 : 0;
    }
    out += "\nobjects: " + std::to_string(count) + "\n";
    for (const Tvr::Handle<Tvr::GameObject>& object : scene->GetObjects())
    {
        if (!object.Valid())
        {
            continue;
        }
        Tvr::Vector2 position;
        Tvr::Vector2 scale;
        float rotation = 0.0f;
        object->GetWorldTransform(position, rotation, scale);
        out += "object ";
        AppendQuoted(out, object->GetName().Valid() ? object->GetName()->CString() : "");
        out += " position ";
        AppendNumber(out, position.x);
        out += ' ';
        AppendNumber(out, position.y);
        out += " rotation ";
        AppendNumber(out, rotation);
        out += " components";
        bool any = false;
        for (const Tvr::Handle<Tvr::GameComponent>& component : object->GetComponentList())
        {
            if (component.Valid())
            {
                out += ' ';
                AppendType(out, component->GetTypeIdentifier());
                any = true;
            }
        }
        if (!any)
        {
            out += " -";
        }
        out += '\n';
        for (const Tvr::Handle<Tvr::GameComponent>& component : object->GetComponentList())
        {
            if (const auto* text = dynamic_cast<const Tvr::TextComponent*>(component.Get()); text != nullptr)
            {
                out += "  text ";
                AppendQuoted(out, text->GetText().c_str());
                out += '\n';
            }
        }
    }
    return out;
}
