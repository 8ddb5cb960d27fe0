// The scene report itself, read back from a real player run: world places through a parent, the component
// kinds in order, and a name that needs escaping.

#include "engine/components/NotesComponent.h"
#include "engine/components/TagComponent.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "tests/support/PlayerSceneCase.h"

#include <cmath>

namespace
{
using namespace Tvr;
using Tvr::Test::PlayerReport;
using Tvr::Test::PlayerSceneContext;
using Tvr::Test::ReportChecks;

const char* const kTrickyName = "Say \"hi\"\\\n\tthere";

Handle<GameObject> Add(PlayerSceneContext& context, const char* name, Vector2 at, float rotation)
{
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(context.root->GetPool()));
    object->GetName()->Set(name);
    object->SetLocalPosition(at);
    object->SetLocalRotation(rotation);
    context.scene->AddObject(object);
    return object;
}

void Build(PlayerSceneContext& context)
{
    Add(context, kTrickyName, {-10.0f, 20.0f}, 0.0f);
    Handle<GameObject> parent = Add(context, "Parent", {100.0f, 50.0f}, 30.0f);
    Handle<GameObject> child = Add(context, "Child", {0.0f, 0.0f}, 0.0f);
    // Parenting keeps the world place: the local one is set after.
    context.scene->ChangeParent(child, parent, -1);
    child->SetLocalPosition({10.0f, 0.0f});
    child->SetLocalRotation(15.0f);
    child->AddComponent<TagComponent>()->SetTag("first");
    child->AddComponent<TagComponent>()->SetTag("second");
}

void Check(const PlayerReport& report, ReportChecks& checks)
{
    checks.Expect(report.objectCount == 3, "three objects");
    if (const auto* tricky = checks.Object(report, kTrickyName))
    {
        checks.Expect(tricky->x == -10.0f && tricky->y == 20.0f && tricky->components.empty(), tricky->line);
    }
    if (const auto* child = checks.Object(report, "Child"))
    {
        // World space: the parent's turn adds to the child's, and turns its offset.
        checks.Expect(std::fabs(child->rotation - 45.0f) < 1e-3f, "child rotation: " + child->line);
        checks.Expect(std::fabs(child->x - 108.6603f) < 1e-3f && std::fabs(std::fabs(child->y - 50.0f) - 5.0f) < 1e-3f,
                      "child position: " + child->line);
        checks.Expect(child->components == std::vector<std::string>{"TAGS", "TAGS"},
                      "child components: " + child->line);
    }
}

const Tvr::Test::PlayerSceneRegistration kReport{{.name = "report", .build = Build, .check = Check}};
} // namespace
