/*
 * Runs a frame over objects that carry outline components and checks the command records this puts
 * in the draw queue. An active outline or shadow gives one group record, followed by member
 * records for objects on higher layers or by a shadow record. Commands() picks these out of what
 * the frame drew, so a test first sets up its objects, then runs the frame and then reads the
 * result. The records of one outline are tied together by the component's unique id.
 */
#include "engine/processors/OutlineProcessor.h"
#include "engine/components/OutlineComponent.h"
#include "tests/processors/DrawingFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tvr
{
namespace
{
class OutlineProcessorTest : public Test::DrawingFixture
{
protected:
    // The outline commands of the last frame, in queue order.
    std::vector<Mesh> Commands()
    {
        std::vector<Mesh> found;
        for (const Mesh& mesh : Drawn())
        {
            // The command codes are negative, so Outline is the upper bound and OutlineShadow the
            // lower one. The group records at -15, member records at -16 and shadow records at -17
            // lie within the range, while geometry, whose offset is a place in the vertex array,
            // falls outside it.
            if (mesh.vertexOffset <= static_cast<int32_t>(RenderCommands::Outline) &&
                mesh.vertexOffset >= static_cast<int32_t>(RenderCommands::OutlineShadow))
            {
                found.push_back(mesh);
            }
        }
        return found;
    }
};

TEST_F(OutlineProcessorTest, QueuesNothingWithoutAnActiveOutlineOrShadow)
{
    // Being switched on is not enough: a width of 0 counts as no outline, and a disabled object
    // queues nothing even at width 3.
    Handle<OutlineComponent> zeroWidth = AddObject("Zero width")->AddComponent<OutlineComponent>();
    zeroWidth->SetOutline(true, Color::WHITE, 0.0f);
    Handle<GameObject> disabled = AddObject("Disabled");
    disabled->AddComponent<OutlineComponent>()->SetOutline(true, Color::WHITE, 3.0f);
    disabled->SetEnabled(false);
    RunFrame();
    EXPECT_TRUE(Commands().empty());
}

TEST_F(OutlineProcessorTest, GroupRecordCarriesTheLowestLayerAndTheOwnersLayer)
{
    Handle<GameObject> owner = AddObject("Owner");
    owner->SetLayer(5);
    owner->SetFlags(2 | 4);
    const auto child = [&](const char* name, int layer, const Handle<GameObject>& parent)
    {
        Handle<GameObject> object = AddObject(name);
        // The child count as index appends the object, so siblings keep the order in which they
        // are made.
        object->SetParent(parent, parent->GetChildCount());
        object->SetLayer(layer);
        return object;
    };
    // Below has the lowest enabled layer, so it decides the group record's layer and gets no -16
    // record. Owner, Above and Grandchild, on 5, 7 and 8, get one each. Hidden and its child are
    // on 1 and 0; counting either would pull the group's layer below 3.
    child("Below", 3, owner);
    Handle<GameObject> above = child("Above", 7, owner);
    child("Grandchild", 8, above);
    Handle<GameObject> hidden = child("Hidden", 1, owner);
    child("Under hidden", 0, hidden);
    hidden->SetEnabled(false);
    Handle<OutlineComponent> outline = owner->AddComponent<OutlineComponent>();
    outline->SetOutline(true, Color(1.0f, 0.5f, 0.0f, 1.0f), 3.0f);
    outline->SetIncludeChildren(true);
    RunFrame();

    const std::vector<Mesh> commands = Commands();
    ASSERT_EQ(commands.size(), 4u);
    const Mesh& group = commands[0];
    EXPECT_EQ(group.vertexOffset, -15);
    EXPECT_EQ(group.vertexCount, 1);
    EXPECT_EQ(group.layer, 3);
    // The texture field has no texture to name here and carries the owner's own layer instead.
    EXPECT_EQ(group.textureId, 5);
    EXPECT_EQ(group.tint.g, 0.5f);
    EXPECT_EQ(group.parameters[0], 3.0f);
    EXPECT_EQ(group.parameters[2], 0.0f);
    EXPECT_EQ(group.identifier, outline.GetUniqueID());
    // These come from the owner's flags 2 and 4; the member records below leave zoom and pan
    // alone.
    EXPECT_TRUE(group.ignoreZoom);
    EXPECT_TRUE(group.ignorePan);
    EXPECT_EQ(group.blendMode, 1);
    EXPECT_EQ(group.x, 0.0f);
    EXPECT_EQ(group.scaleX, 0.0f);
    const int expectedLayers[] = {5, 7, 8};
    for (int i = 0; i < 3; ++i)
    {
        const Mesh& member = commands[static_cast<size_t>(i) + 1];
        EXPECT_EQ(member.vertexOffset, -16);
        EXPECT_EQ(member.layer, expectedLayers[i]);
        EXPECT_EQ(member.identifier, outline.GetUniqueID());
        EXPECT_EQ(member.tint.a, 0.0f);
        EXPECT_EQ(member.blendMode, 0);
        EXPECT_FALSE(member.ignoreZoom);
    }
}

TEST_F(OutlineProcessorTest, ShadowRecordPacksOffsetAngleAndSoftness)
{
    struct Case
    {
        float angle;
        float offset;
        float softness;
        float expected[3];
    };
    // The offset is split as (offset * sin(angle), offset * cos(angle)): 4 at 90 degrees gives (4,
    // 0), and 4 at 0 degrees gives (0, 4). A softness of 2 is kept, while -3 is raised to 0.
    for (const Case& c : {Case{90.0f, 4.0f, 2.0f, {4.0f, 0.0f, 2.0f}}, Case{0.0f, 4.0f, -3.0f, {0.0f, 4.0f, 0.0f}}})
    {
        SCOPED_TRACE(c.angle);
        Handle<GameObject> object = AddObject("Shadowed");
        object->SetLayer(2);
        Handle<OutlineComponent> outline = object->AddComponent<OutlineComponent>();
        outline->SetOutline(false, Color::WHITE, 3.0f);
        outline->SetDropShadow(true, Color(0.0f, 0.0f, 1.0f, 0.5f), c.angle, c.offset);
        outline->GetSoftness() = ValueReference(c.softness);
        RunFrame();
        const std::vector<Mesh> commands = Commands();
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_EQ(commands[0].vertexOffset, -15) << "the group record comes even without an outline";
        // The width is 3, but the outline is switched off, so the group record says 0.
        EXPECT_EQ(commands[0].parameters[0], 0.0f);
        const Mesh& shadow = commands[1];
        EXPECT_EQ(shadow.vertexOffset, -17);
        EXPECT_EQ(shadow.layer, 2);
        EXPECT_EQ(shadow.tint.b, 1.0f);
        EXPECT_EQ(shadow.tint.a, 0.5f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(shadow.parameters[i], c.expected[i], 1e-5f) << i;
        }
        EXPECT_EQ(shadow.identifier, outline.GetUniqueID());
        EXPECT_EQ(shadow.blendMode, 0);
        // The object stays in the scene, so it is disabled; otherwise the next case would find its
        // two records as well and count four.
        object->SetEnabled(false);
    }
}

#ifdef TVR_EDITOR_BUILD
TEST_F(OutlineProcessorTest, EditorIgnoresTheScreenFlags)
{
    // The flags are the same 2 | 4 that set both fields in a running game, so the root is the
    // difference under test.
    Use(GetEditorRoot(true));
    Handle<GameObject> object = AddObject("Outlined");
    object->SetFlags(2 | 4);
    object->AddComponent<OutlineComponent>()->SetOutline(true, Color::WHITE, 2.0f);
    RunFrame();
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_FALSE(Commands()[0].ignoreZoom);
    EXPECT_FALSE(Commands()[0].ignorePan);
}
#endif
} // namespace
} // namespace Tvr
