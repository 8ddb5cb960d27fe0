// A text box as tavrel-player draws it: bold, italic and coloured runs, a line in Cyrillic and Greek, and a
// page break whose second page stays off the screen. The text comes from the package's text database, so
// that the player bakes exactly its characters into the atlas.

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
#include "engine/components/TextComponent.h"
#include "engine/core/StringObject.h"
#include "engine/data/TextDatabase.h"
#include "engine/scene/GameObject.h"
#include "tests/support/PlayerSceneCase.h"

#include <fstream>
#include <iterator>
#include <string>

namespace
{
using namespace Tvr;
using Tvr::Test::PlayerSceneContext;

constexpr char kKey[] = "Styled";
constexpr char kText[] = "Plain, <b>bold</b>, <i>italic</i> and <color=#FF6040>red</color>.\n"
                         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xCE\xB3\xCE\xB5\xCE\xB9\xCE\xAC!"
                         "<p>The second page is not drawn.";
constexpr char kFontPath[] = "Fonts/DejaVuSans.ttf";

std::vector<uint8_t> ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Build(PlayerSceneContext& context)
{
    const int pool = context.root->GetPool();
    context.project->SetViewportSize({400.0f, 160.0f});

    Handle<TextDatabase> database(ObjectTracker::CreateObject<TextDatabase>(pool));
    database->SetName(TextDatabase::kDefaultName);
    database->SetText(kKey, kText);
    const std::string file = database->WriteText();
    database->Shutdown();
    context.files.emplace_back(TextDatabase::kDefaultFileName, std::vector<uint8_t>(file.begin(), file.end()));
    context.files.emplace_back(kFontPath, ReadFile(TVR_DEJAVU_SANS));

    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
    object->GetName()->Set("Styled Text");
    context.scene->AddObject(object);
    Handle<TextComponent> text = object->AddComponent<TextComponent>();
    text->SetFont(AssetDatabase::ForPool(pool)->CreateAsset<FontAsset>(kFontPath));
    text->SetFontSize(24);
    text->SetTextBoxSize({380.0f, 140.0f});
    text->SetTypeOutText(false);
    text->SetTextKey(kKey);
}

void Check(const Tvr::Test::PlayerReport& report, Tvr::Test::ReportChecks& checks)
{
    if (const auto* text = checks.Object(report, "Styled Text"))
    {
        checks.Expect(text->components == std::vector<std::string>{"TEXT"}, "text components: " + text->line);
    }
}

const Tvr::Test::PlayerSceneRegistration kStyledText{{.name = "styled-text", .build = Build, .check = Check}};
} // namespace
