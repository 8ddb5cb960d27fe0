#include "TextFixture.h"

#include "engine/app/HostCallbacks.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/ComponentRoles.h"
#include "engine/processors/TextProcessor.h"
#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
namespace
{
// The meshes of the last frame the host was asked to draw.
std::vector<Mesh>& DrawnMeshes()
{
    static std::vector<Mesh> sMeshes;
    return sMeshes;
}

// What the processor asked to be played.
std::vector<std::string>& SoundLog()
{
    static std::vector<std::string> sLog;
    return sLog;
}

class TextProcessorTest : public Test::TextFixture
{
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        SoundLog().clear();
        TextProcessor::SoundHooks hooks;
        hooks.playKeySound = [](int, const char* path, double volume)
        { SoundLog().push_back(std::string("key ") + path + " " + std::to_string(volume)); };
        hooks.playVoice = [](int, const char* path) { SoundLog().push_back(std::string("voice ") + path); };
        TextProcessor::SetSoundHooks(hooks);
        // A host that takes textures and records what it draws.
        HostCallbacks::Reset();
        DrawnMeshes().clear();
        Sends() = 0;
        RenderContext::SetUploadCallback(
            [](int, const unsigned char*, int, int, int, bool)
            {
                ++Sends();
                return static_cast<int>(++NextTexture());
            });
        RenderContext::SetUpdateCallback([](int, int, int, const unsigned char*, int, int, int, bool) { ++Sends(); });
        RenderContext::SetDrawMeshesCallback([](int, const Mesh* meshes, int count, const float*, int)
                                             { DrawnMeshes().assign(meshes, meshes + count); });
    }

    // Texture uploads and updates the host was asked for: a bake shows as one more.
    static int& Sends()
    {
        static int sSends = 0;
        return sSends;
    }

    static int& NextTexture()
    {
        static int sNext = 100;
        return sNext;
    }

    void TearDown() override
    {
        TextProcessor::SetSoundHooks(TextProcessor::SoundHooks());
        TextFixture::TearDown();
        HostCallbacks::Reset();
    }

    void RunFrame()
    {
        DrawnMeshes().clear();
        TextFixture::RunFrame();
    }

    RenderContext& Context() { return *mRoot->GetRenderContext().Get(); }

    // The text mesh queued for the box in the last frame; null when none was.
    const Mesh* Queued(const Handle<TextComponent>& box)
    {
        const int offset = Context().GetVertexOffsetForMesh(box.GetUniqueID());
        for (const Mesh& mesh : DrawnMeshes())
        {
            if (offset >= 0 && mesh.vertexOffset == offset)
            {
                return &mesh;
            }
        }
        return nullptr;
    }

    Handle<TextComponent> AddShownBox(const char* text, const char* name = "Box")
    {
        Handle<TextComponent> box = AddTextBox(text, 20, 400.0f, 200.0f, name);
        box->SetTypeOutText(false);
        return box;
    }
};

TEST_F(TextProcessorTest, BuildsAndQueuesEachBoxAndBakesOncePerFontAndSize)
{
    Handle<TextComponent> first = AddShownBox("Hello there", "First");
    Handle<TextComponent> second = AddShownBox("abc", "Second");
    ObjectOf(second)->SetLayer(3);
    first->SetTint(Color(1.0f, 0.5f, 0.5f, 1.0f));
    RunFrame();
    EXPECT_EQ(Context().GetVertexCountForMesh(first.GetUniqueID()), 10 * 6);
    EXPECT_EQ(Context().GetVertexCountForMesh(second.GetUniqueID()), 3 * 6);
    const Mesh* mesh = Queued(second);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 18);
    EXPECT_GE(mesh->textureId, 0);
    EXPECT_EQ(mesh->layer, 3);
    EXPECT_EQ(mesh->blendMode, 1);
    ASSERT_NE(Queued(first), nullptr);
    EXPECT_EQ(Queued(first)->tint.g, 0.5f);
    EXPECT_EQ(Queued(first)->textureId, mesh->textureId) << "one atlas per font and size";
    // The object's bounds follow the box.
    EXPECT_EQ(ObjectOf(first)->GetBounds().GetPoints()[2].x, 200.0f);

    // Without a change nothing is baked or rebuilt: the atlas is not sent again.
    Handle<ImageAsset> atlas = mFont->GetTextureForCharacter(20, 'a');
    ASSERT_TRUE(atlas.Valid());
    const int bakeFrame = mRoot->GetTimeManager()->GetFrameCounter();
    const int sends = Sends();
    RunFrame();
    EXPECT_EQ(Sends(), sends);
    // Switching the text database bakes every atlas again, once.
    mRoot->GetTextDatabaseManager()->SetCurrentTextDatabase("French");
    RunFrame();
    EXPECT_EQ(Sends(), sends + 1);
    EXPECT_GT(static_cast<int>(mRoot->GetTimeManager()->GetFrameCounter()), bakeFrame);
    RunFrame();
    EXPECT_EQ(Sends(), sends + 1);
}

TEST_F(TextProcessorTest, PlayerAtlasKeepsNoPixelsBesideItsTextureAndIsBakedAgainWhenTheTextureWent)
{
    Handle<TextComponent> box = AddShownBox("Hello");
    RunFrame();
    Handle<ImageAsset> atlas = mFont->GetTextureForCharacter(20, 'H');
    ASSERT_TRUE(atlas.Valid());
    EXPECT_EQ(atlas->GetPixels(), nullptr) << "the GPU holds the only copy";
    EXPECT_TRUE(atlas->PixelsReleasedOnUpload());
    const int side = atlas->GetWidth();
    EXPECT_GT(side, 0);
    ASSERT_NE(Queued(box), nullptr);
    const int drawn = Queued(box)->vertexOffset;
    const RenderContext::Vertex first = Context().GetVertices()[drawn];

    // A scene change lets every texture go: the next frame bakes the size again, at the same side and into
    // the same places, and draws it from a new texture rather than the error one.
    const int sends = Sends();
    Context().Reset();
    RunFrame();
    EXPECT_EQ(Sends(), sends + 1);
    const Mesh* mesh = Queued(box);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->textureId, NextTexture());
    EXPECT_EQ(atlas->GetWidth(), side);
    EXPECT_EQ(atlas->GetPixels(), nullptr);
    const RenderContext::Vertex again = Context().GetVertices()[mesh->vertexOffset];
    EXPECT_EQ(again.u, first.u);
    EXPECT_EQ(again.v, first.v);
    // Later frames use the texture as it is.
    RunFrame();
    EXPECT_EQ(Sends(), sends + 1);
}

TEST_F(TextProcessorTest, DisabledBoxKeepsItsMeshUnqueued)
{
    Handle<TextComponent> box = AddShownBox("abc");
    RunFrame();
    const int offset = Context().GetVertexOffsetForMesh(box.GetUniqueID());
    ASSERT_GE(offset, 0);
    ObjectOf(box)->SetEnabled(false);
    RunFrame();
    EXPECT_EQ(Queued(box), nullptr);
    EXPECT_EQ(Context().GetVertexOffsetForMesh(box.GetUniqueID()), offset);
    ObjectOf(box)->SetEnabled(true);
    RunFrame();
    ASSERT_NE(Queued(box), nullptr);
    EXPECT_FALSE(Queued(box)->verticesChanged) << "drawn again without a rebuild";
    // An empty text discards the mesh.
    box->SetTextDynamic("");
    RunFrame();
    EXPECT_EQ(Context().GetVertexOffsetForMesh(box.GetUniqueID()), -1);
}

TEST_F(TextProcessorTest, TypedInputEditsTheText)
{
    Handle<TextComponent> box = AddShownBox("");
    box->SetAllowTextInput(true);
    RunFrame();
    // Return becomes a line feed and Backspace takes it away again; a lone UTF-8 lead byte is dropped.
    mRoot->GetInputManager()->TypingEvent("ab\r\x7f\xC3");
    RunFrame();
    EXPECT_EQ(box->GetText(), "ab");
    // Backspace takes a whole character, not its last byte.
    box->SetTextDynamic("x\xC3\xA9");
    mRoot->GetInputManager()->TypingEvent("\x7f");
    RunFrame();
    EXPECT_EQ(box->GetText(), "x");
    mRoot->GetInputManager()->TypingEvent("\x7f\x7f\x7f");
    RunFrame();
    EXPECT_EQ(box->GetText(), "");
}

TEST_F(TextProcessorTest, TypewriterRevealsSixVerticesPerGlyphAndPlaysKeySounds)
{
    Handle<TextComponent> box = AddTextBox("ab <b>c</b>");
    box->SetKeySound("Sounds/key.wav");
    std::vector<int> counts;
    for (int frame = 0; frame < 4; ++frame)
    {
        RunFrame();
        const Mesh* mesh = Queued(box);
        counts.push_back(mesh != nullptr ? mesh->vertexCount : 0);
    }
    // a, b (the space is passed with it), bold c with its four copies.
    EXPECT_EQ(counts, (std::vector<int>{6, 12, 42, 42}));
    EXPECT_EQ(SoundLog(), (std::vector<std::string>{"key Sounds/key.wav 1.000000", "key Sounds/key.wav 1.000000",
                                                    "key Sounds/key.wav 1.000000"}));
}

TEST_F(TextProcessorTest, VoiceLineStartsWithItsPage)
{
    Handle<TextComponent> box = AddTextBox("<p vo=Voice/one.wav>Hi<p vo=Voice/two.wav>There");
    RunFrame();
    EXPECT_EQ(SoundLog(), std::vector<std::string>{"voice Voice/one.wav"});
    SoundLog().clear();
    box->SetPage(1);
    box->SnapToEndOfPage();
    RunFrame();
    EXPECT_TRUE(SoundLog().empty()) << "a page already complete starts no voice";
}

TEST_F(TextProcessorTest, CursorFollowsTypingThenBlinks)
{
    mRoot->GetTimeManager()->SetFixedDelta(0.25f);
    Handle<GameObject> cursor = AddObject("Cursor");
    Handle<TextComponent> box = AddTextBox("abc");
    box->GetCursorObject()->SetValue(cursor->GetPersistentIdentifier());
    box->SetCursorBlinkDelay(0.5f);
    RunFrame();
    RunFrame();
    cursor->SetEnabled(false);
    RunFrame();
    EXPECT_TRUE(cursor->GetEnabledFlag());
    // Just right of the last drawn glyph, an em width on.
    const int offset = Context().GetVertexOffsetForMesh(box.GetUniqueID());
    const RenderContext::Vertex* v = Context().GetVertices() + offset + 18;
    EXPECT_FLOAT_EQ(cursor->GetLocalPosition().x, (v[-3].x + v[-2].x) * 0.5f + mFont->GetEmWidth(20));
    // The page is complete: the cursor blinks with the clock.
    std::vector<bool> shown;
    std::vector<bool> expected;
    for (int frame = 0; frame < 6; ++frame)
    {
        RunFrame();
        const double elapsed = mRoot->GetTimeManager()->GetClock(0).mElapsed;
        shown.push_back(cursor->GetEnabledFlag());
        expected.push_back((static_cast<int64_t>(elapsed / 0.5) & 1) != 0);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_NE(std::count(shown.begin(), shown.end(), true), 0);
    EXPECT_NE(std::count(shown.begin(), shown.end(), false), 0);

    // A hidden box hides its cursor, unless a visible box uses the same object.
    Handle<TextComponent> other = AddTextBox("x", 20, 400.0f, 200.0f, "Other");
    other->GetCursorObject()->SetValue(cursor->GetPersistentIdentifier());
    other->SnapToEndOfPage();
    other->SetCursorBlinkDelay(0.0f);
    ObjectOf(box)->SetEnabled(false);
    cursor->SetEnabled(true);
    RunFrame();
    EXPECT_TRUE(cursor->GetEnabledFlag());
    ObjectOf(other)->SetEnabled(false);
    RunFrame();
    EXPECT_FALSE(cursor->GetEnabledFlag());
}

TEST_F(TextProcessorTest, FadeInRaisesAlphaBySpeed)
{
    mRoot->GetTimeManager()->SetFixedDelta(1.0f / 60.0f);
    Handle<TextComponent> box = AddShownBox("ab");
    box->SetFadeInText(true);
    box->GetFadeSpeed() = ValueReference(0.25);
    const float step = static_cast<float>((1.0 / 60.0) / 0.25);
    for (int frame = 1; frame <= 3; ++frame)
    {
        RunFrame();
        const int offset = Context().GetVertexOffsetForMesh(box.GetUniqueID());
        ASSERT_GE(offset, 0);
        EXPECT_NEAR(Context().GetVertices()[offset].a, step * frame, 1e-5f);
        EXPECT_NEAR(Context().GetVertices()[offset + 11].a, step * frame, 1e-5f);
    }
    for (int frame = 0; frame < 20; ++frame)
    {
        RunFrame();
    }
    EXPECT_EQ(Context().GetVertices()[Context().GetVertexOffsetForMesh(box.GetUniqueID())].a, 1.0f);
}

TEST_F(TextProcessorTest, OpacityTweenAndTintReachTheDrawnGlyphs)
{
    mRoot->GetTimeManager()->SetFixedDelta(0.5f);
    Handle<TextComponent> box = AddShownBox("ab");
    const auto glyph = [&](int index) -> const RenderContext::Vertex&
    {
        const int offset = Context().GetVertexOffsetForMesh(box.GetUniqueID());
        EXPECT_GE(offset, 0);
        return Context().GetVertices()[std::max(offset, 0) + index * 6];
    };
    RunFrame();
    EXPECT_EQ(glyph(1).a, 1.0f);
    // A tween fades the laid-out text out over a second: every glyph follows it.
    Handle<AnimationComponent> fade = ObjectOf(box)->AddComponent<AnimationComponent>();
    fade->SetTarget(AnimationComponent::Target::Opacity);
    fade->GetStartValue() = ValueReference(1.0);
    fade->GetEndValue() = ValueReference(0.0);
    fade->GetDuration() = ValueReference(1.0);
    fade->Play();
    RunFrame();
    EXPECT_NEAR(glyph(0).a, 0.5f, 1e-5f);
    EXPECT_NEAR(glyph(1).a, 0.5f, 1e-5f);
    RunFrame();
    EXPECT_EQ(glyph(0).a, 0.0f);
    RunFrame(); // past its second: the tween writes its end once more and stops
    EXPECT_FALSE(fade->Playing());
    // A tint (as the tint action and colour tweens set it) recolours the text drawn next.
    SetTintColor(ObjectOf(box), Color(1.0f, 0.25f, 0.0f, 1.0f));
    RunFrame();
    EXPECT_EQ(glyph(1).g, 0.25f);
    EXPECT_EQ(glyph(1).a, 1.0f);
}

#if TVR_EDITOR_BUILD
TEST_F(TextProcessorTest, EditorDrawsTheWholeTextOpaqueAndSilent)
{
    UseRoot(GetEditorRoot(true));
    SoundLog().clear();
    Handle<TextComponent> box = AddTextBox("<p vo=Voice/one.wav>abc");
    box->SetFadeInText(true);
    box->SetKeySound("Sounds/key.wav");
    RunFrame();
    const Mesh* mesh = Queued(box);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 18);
    EXPECT_EQ(Context().GetVertices()[mesh->vertexOffset].a, 1.0f);
    EXPECT_TRUE(SoundLog().empty());
    // The editor keeps its atlases' pixels.
    EXPECT_NE(mFont->GetTextureForCharacter(20, 'a')->GetPixels(), nullptr);

    // A hidden box leaves its cursor object as the author set it: only a running game hides it.
    Handle<GameObject> cursor = AddObject("Cursor");
    box->GetCursorObject()->SetValue(cursor->GetPersistentIdentifier());
    ObjectOf(box)->SetEnabled(false);
    RunFrame();
    EXPECT_TRUE(cursor->GetEnabledFlag());
}
#endif
} // namespace
} // namespace Tvr
