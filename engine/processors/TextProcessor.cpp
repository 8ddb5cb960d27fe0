/*
 * Turns each enabled text component into a queued mesh, once per Process call. A box first settles
 * its size, variables and typed input; only then is it decided whether its atlas must be baked and
 * its vertices printed into the render context's shared buffer, where they are found again by the
 * component's identifier. In player mode RunPlayerSteps then works on those stored vertices,
 * limiting how many are drawn and raising their alpha in place. Cursor objects of disabled boxes
 * are collected on the way and hidden only after the loop, when the cursors still in use are
 * known.
 */
#include "engine/processors/TextProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/OutlineComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/Region.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/InputManager.h"
#include "engine/processors/TextPrinting.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// One set of hooks serves all pools. As a function-local static it is built on first use, so it
// can be set at any point of start-up.
TextProcessor::SoundHooks& Hooks()
{
    static TextProcessor::SoundHooks sHooks;
    return sHooks;
}

// The clock of the first object from this one up through its parents that names one; clock 0 otherwise.
TimeManager::Clock& ObjectClock(const Handle<GameObject>& object, TimeManager& time)
{
    for (Handle<GameObject> at = object; at.Valid(); at = at->GetParent())
    {
        if (at->GetClockIdentifier() != 0)
        {
            return time.GetClock(at->GetClockIdentifier());
        }
    }
    return time.GetClock(0);
}

// A player's atlas whose pixels went once the GPU had them, and of which no texture is left (a scene change
// lets every texture go): the size is baked again, into the same places, before the box asks for it.
bool AtlasGone(const FontAsset& font, int size, const RenderContext& context)
{
    // Character 0 merely stands in for any character here: the atlas of the size is what is
    // wanted.
    const Handle<ImageAsset> atlas = font.GetTextureForCharacter(size, 0);
    return atlas.Valid() && atlas->PixelsReleasedOnUpload() && !context.HasTexture(atlas);
}

// The component's text followed by what was typed: printable ASCII appended, a carriage return as a line
// feed, DEL removing the last character (all bytes of it, so a multi-byte character never leaves a
// broken sequence behind). Every other byte is dropped.
std::string ApplyTypedText(const std::string& text, const char* typed)
{
    std::string result = text;
    for (const char* p = typed; *p != '\0'; ++p)
    {
        // Compared as unsigned, because a plain char may be signed and bytes from 0x80 up would
        // turn negative.
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte <= 0x7E)
        {
            result.push_back(static_cast<char>(byte));
        }
        else if (byte == 13)
        {
            result.push_back('\n');
        }
        else if (byte == 127 && !result.empty())
        {
            size_t end = result.size() - 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the walk goes back to its
            // first byte: for C3 A9 it steps from A9 to C3 and both are erased.
            while (end > 0 && (static_cast<unsigned char>(result[end]) & 0xC0) == 0x80)
            {
                --end;
            }
            result.erase(end);
        }
    }
    return result;
}

// What RunPlayerSteps needs to know of one box. Process fills it after the vertices are in place
// and drops it in the same loop pass; the raw pointers own nothing.
struct BoxFrame
{
    Handle<TextComponent> text;
    Handle<GameObject> object;
    RenderContext* context = nullptr;
    TimeManager* time = nullptr;
    Handle<Scene> scene;
    int meshOffset = -1;
    int vertexCount = 0;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

// The typewriter, the cursor and the fade of one box in a running game; lowers drawCount to what has been
// revealed.
void RunPlayerSteps(const BoxFrame& box, int pool, int& drawCount, std::vector<Handle<GameObject>>& cursorsInUse)
{
    TextComponent& text = *box.text.Get();
    TimeManager::Clock& clock = ObjectClock(box.object, *box.time);
    const int page = text.GetCurrentPage();
    const int start = text.GetOffsetForPage(page);
    const int end = text.GetOffsetForPage(page + 1);
    if (text.GetTypeOutText())
    {
        bool typed = false;
        // The order matters: a complete page uses up no typewriter time, and a character is
        // advanced only when the time step allows it, so at most one advance is made per frame.
        if (!text.CurrentPageComplete() && text.AdvanceTypewriterTime(static_cast<float>(clock.mDelta)) &&
            text.AdvanceCharacter())
        {
            typed = true;
            if (!text.GetKeySound().empty() && Hooks().playKeySound != nullptr)
            {
                Hooks().playKeySound(pool, text.GetKeySound().c_str(), text.GetKeySoundLevel().Get(pool));
            }
        }
        Handle<GameObject> cursor;
        Handle<GameObjectReference> reference = text.GetCursorObject();
        if (reference.Valid() && reference->GetValue() != 0 && box.scene.Valid())
        {
            cursor = box.scene->FindObjectByReference(reference);
            if (cursor.Valid())
            {
                // Noted even when the cursor does not move, so that the end of Process leaves it
                // visible if a disabled box names the same object.
                cursorsInUse.push_back(cursor);
            }
        }
        const int revealed = text.GetRevealedGlyphs();
        if (revealed >= 0)
        {
            // A bold glyph has 24 vertices ahead of its own 6, so 5 revealed glyphs with 2 bold
            // ones give 30 + 48 = 78. The second limit keeps the sum inside the mesh. A negative
            // reveal count leaves the whole page drawn.
            drawCount =
                std::min(6 * std::min(revealed, end - start), box.vertexCount) + 24 * text.GetRevealedBoldGlyphs();
            drawCount = std::min(drawCount, box.vertexCount);
        }
        if (typed && cursor.Valid() && drawCount >= 3)
        {
            const std::vector<int32_t>& codes = text.GetDisplayCodes();
            const int reveal = text.GetNextCharacter();
            int line = 0;
            for (int k = start; k + 1 < reveal && k < static_cast<int>(codes.size()); ++k)
            {
                line += codes[k] == 10 ? 1 : 0;
            }
            const Vector2 startPen = ComputeCursorStart(box.text, box.halfWidth, box.halfHeight, page);
            const Vector2 origin = box.object->LocalToWorldSpace(Vector2(0.0f, 0.0f));
            const RenderContext::Vertex* vertices = box.context->GetVertices();
            // Each quad ends with corners 0, 2 and 3, so these two are the lower left and upper
            // right of the last revealed glyph, and their mean x is its centre.
            const RenderContext::Vertex& a = vertices[box.meshOffset + drawCount - 3];
            const RenderContext::Vertex& b = vertices[box.meshOffset + drawCount - 2];
            const auto& tops = text.GetPageLineTops();
            const float top =
                page >= 0 && page < static_cast<int>(tops.size()) && line < static_cast<int>(tops[page].size())
                    ? tops[page][line]
                    : 0.0f;
            Handle<FontAsset> font = text.GetFont();
            const float emWidth = font.Valid() ? font->GetEmWidth(text.GetFontSize()) : 0.0f;
            const float emHeight = font.Valid() ? font->GetEmHeight(text.GetFontSize()) : 0.0f;
            // One em to the right of the glyph's centre and half an em above the line's pen: x
            // values 10 and 20, an origin at 100 and an em of 8 give 115 + 8 = 123.
            Vector2 p((a.x + origin.x + b.x + origin.x) * 0.5f + emWidth,
                      (startPen.y + origin.y - top) + emHeight * 0.5f);
            Handle<GameObject> parent = cursor->GetParent();
            if (parent.Valid())
            {
                // The point is in world space, while SetLocalPosition expects it relative to the
                // parent.
                p = parent->WorldToLocalSpace(p);
            }
            cursor->SetLocalPosition(p);
            cursor->SetEnabled(true);
        }
        else if (cursor.Valid() && text.GetCursorBlinkDelay() > 0.0f)
        {
            // Blinks only while typing rests, on a finished page or during a delay of a second or
            // more; otherwise the cursor stays on.
            if (text.CurrentPageComplete() || text.GetLastDelay() >= 1.0f)
            {
                // Odd phases show the cursor: with a blink delay of 0.5, an elapsed time of 1.2
                // gives phase 2, off, and 1.6 gives phase 3, on.
                const auto phase = static_cast<int64_t>(clock.mElapsed / text.GetCursorBlinkDelay());
                cursor->SetEnabled((phase & 1) != 0);
            }
            else
            {
                cursor->SetEnabled(true);
            }
        }
    }
    else if (!text.CurrentPageComplete())
    {
        // Without type-out the page counts as complete from its first frame on.
        text.SnapToEndOfPage();
    }
    const double speed = text.GetFadeSpeed().Get(pool);
    if (text.GetFadeInText() && speed > 0.0 && drawCount > 0 &&
        box.meshOffset + drawCount <= box.context->GetVertexCount())
    {
        RenderContext::Vertex* vertices = box.context->GetVertices() + box.meshOffset;
        // Later characters start fading later, so the last revealed vertex is the last to become
        // opaque; once it is, the loop can be skipped.
        if (vertices[drawCount - 1].a < 1.0f)
        {
            // The fade speed is the time a full fade takes: a delta of 0.02 at speed 0.5 adds 0.04
            // a frame, 25 frames in all. The test above keeps zero out of the division.
            const auto step = static_cast<float>(clock.mDelta / speed);
            for (int i = 0; i < drawCount; ++i)
            {
                vertices[i].a = std::min(vertices[i].a + step, 1.0f);
            }
            // The vertices were edited in place, so the context has to be told which range
            // differs.
            box.context->MarkVertexRangeChanged(box.meshOffset, drawCount);
        }
    }
}
} // namespace

void TextProcessor::SetSoundHooks(const SoundHooks& hooks)
{
    // Replaces both hooks together; one left null is silent, as each is tested before it is
    // called.
    Hooks() = hooks;
}

const TextProcessor::SoundHooks& TextProcessor::GetSoundHooks()
{
    return Hooks();
}

void TextProcessor::PatchLegacyOutline(const Handle<GameObject>& object, const Handle<TextComponent>& text)
{
    if (!object.Valid() || !text.Valid())
    {
        return;
    }
    if (!object->GetComponent<OutlineComponent>().Valid())
    {
        Handle<OutlineComponent> outline = object->AddComponent<OutlineComponent>();
        outline->SetOutline(text->GetLegacyOutlineOn(), text->GetLegacyOutlineColor(),
                            text->GetLegacyOutlineThickness());
        outline->SetDropShadow(text->GetLegacyShadowOn(), text->GetLegacyShadowColor(), text->GetLegacyShadowAngle(),
                               text->GetLegacyShadowDistance());
    }
    text->ClearLegacyEffects();
}

void TextProcessor::Init()
{
    // A negative frame makes the next Process bake every atlas in use and rebuild every enabled
    // box.
    mLastBakeFrame = -1;
}

void TextProcessor::Process()
{
    const int pool = GetPool();
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid() || !root->GetRenderContext().Valid() || !root->GetTimeManager().Valid())
    {
        return;
    }
    RenderContext& context = *root->GetRenderContext().Get();
    TimeManager& time = *root->GetTimeManager().Get();
    const auto frame = static_cast<int32_t>(time.GetFrameCounter());
    const bool playerMode = root->GetMode() == AppRoot::Mode::Player;
    Handle<TextDatabaseManager> manager = root->GetTextDatabaseManager();
    Handle<TextDatabase> database = manager.Valid() ? manager->GetCurrentTextDatabase() : Handle<TextDatabase>();
    // True on the first run, and when the database was changed or switched after the last bake.
    // With a last bake at frame 100, a change at 101 forces a new one, while a change stamped 100
    // counts as included.
    const bool rebakeAll =
        !(mLastBakeFrame >= 0 && (!database.Valid() || database->GetChangeFrame() <= mLastBakeFrame) &&
          (!manager.Valid() || manager->GetSwitchFrame() <= mLastBakeFrame));
    if (rebakeAll)
    {
        mLastBakeFrame = frame;
    }
    // Sizes already baked in this call, by font identifier. It stops boxes that share a font and
    // size from baking it again when a rebake is forced.
    std::map<uint64_t, std::set<int>> baked;
    std::vector<int32_t> uniqueCharacters;
    bool fetched = false;
    std::vector<Handle<GameObjectReference>> hiddenCursors;
    std::vector<Handle<GameObject>> cursorsInUse;
    Handle<SceneManager> scenes = root->GetSceneManager();
    Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    std::vector<RenderContext::Vertex> vertices;

    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        Handle<TextComponent> text = HandleCast<GameComponent, TextComponent>(
            Handle<GameComponent>(static_cast<GameComponent*>(componentPairs[i].first.Get())));
        Handle<GameObject> object = componentPairs[i].second;
        if (!text.Valid() || !object.Valid() || text->GetTypeIdentifier() != TextComponent::kTypeIdentifier)
        {
            continue;
        }
        // Done before the enabled test, so that disabled boxes are converted as well.
        if (text->GetLegacyOutlineOn() || text->GetLegacyShadowOn())
        {
            PatchLegacyOutline(object, text);
        }
        if (!object->GetEnabled())
        {
            // Only a running game hides the cursor of a hidden box: in the editor that would be an edit of
            // another object, made by drawing, that no undo step knows.
            Handle<GameObjectReference> cursor = playerMode ? text->GetCursorObject() : Handle<GameObjectReference>();
            if (cursor.Valid() && cursor->GetValue() != 0)
            {
                // Decided after the loop, since a later box may turn out to use the same cursor.
                hiddenCursors.push_back(cursor);
            }
            continue;
        }
        // Read before the size may be taken from the bounds below, so that step alone does not
        // cause the bounds to be written back in this frame.
        const bool boxChanged = text->TextBoxChangedSinceLastRender();
        const Region& bounds = object->GetBounds();
        if (bounds.GetPointCount() > 0 &&
            static_cast<int64_t>(object->GetBoundsChangeFrame()) > text->GetChangedFrame())
        {
            // Points 0 and 2 are opposite corners, in the order the bounds are written further
            // down.
            const Vector2 p0 = bounds.GetPoints()[0];
            const Vector2 p2 = bounds.GetPointCount() >= 3 ? bounds.GetPoints()[2] : Vector2(0.0f, 0.0f);
            // The bounds this processor writes lie inside the padding: add it back, or every frame would
            // shrink the box by twice the padding.
            const float padding = text->GetPadding() * 2.0f;
            // With padding 5, bounds from -45 to 45 give a box of 90 + 10 = 100, and the half
            // width below comes back to 45.
            text->SetTextBoxSize(Vector2(p2.x - p0.x + padding, p2.y - p0.y + padding));
        }
        const float halfWidth = text->GetTextBoxSize().x * 0.5f - text->GetPadding();
        const float halfHeight = text->GetTextBoxSize().y * 0.5f - text->GetPadding();
        if (object->GetBounds().GetPointCount() == 0 || boxChanged)
        {
            object->SetBounds(Region{Vector2(-halfWidth, -halfHeight), Vector2(-halfWidth, halfHeight),
                                     Vector2(halfWidth, halfHeight), Vector2(halfWidth, -halfHeight)});
        }
        // Variables and typed input come before the change test, so text they alter is rebuilt in
        // this same frame.
        text->UpdateVariables(object);
        if (text->GetAllowTextInput() && root->GetInputManager().Valid())
        {
            Handle<StringObject> typed = root->GetInputManager()->GetTypedText();
            if (typed.Valid() && typed->CString()[0] != '\0')
            {
                const std::string updated = ApplyTypedText(text->GetText(), typed->CString());
                text->SetTextDynamic(updated.c_str());
            }
        }
        const uint64_t meshId = text->GetUniqueID();
        int meshOffset = context.GetVertexOffsetForMesh(meshId);
        const bool changed = text->ChangedSinceLastRender();
        Handle<FontAsset> font = text->GetFont();
        const int size = text->GetFontSize();
        const bool atlasGone = font.Valid() && AtlasGone(*font.Get(), size, context);
        // Any one reason is enough; an offset of -1 means the context holds no vertices for this
        // box.
        if (rebakeAll || changed || meshOffset == -1 || atlasGone)
        {
            vertices.clear();
            if (text->GetDisplayCodes().empty())
            {
                // Empty text counts as rendered. With text but no valid font neither branch runs,
                // so the box is not marked and is tried again next frame.
                text->MarkAsRendered();
            }
            else if (font.Valid())
            {
                std::set<int>& sizes = baked[font.GetUniqueID()];
                // Bakes unless this size was already baked in this call, or its texture exists and
                // neither a full rebake nor a lost atlas demands a new one.
                if (!((!rebakeAll && !atlasGone && font->HasTextureForSize(size)) || sizes.count(size) != 0))
                {
                    if (!fetched && database.Valid())
                    {
                        uniqueCharacters = database->GetUniqueCharacters();
                    }
                    // Set even without a database, in which case the list stays empty. The
                    // characters are thus gathered at most once per call, and only if something is
                    // baked.
                    fetched = true;
                    font->RenderCharacters(size, uniqueCharacters);
                    sizes.insert(size);
                    // A player keeps no copy of an atlas beside the GPU's: the font bakes it again when its
                    // texture is wanted anew (see AtlasGone). The editor keeps its atlases.
                    if (Handle<ImageAsset> atlas = font->GetTextureForCharacter(size, 0); atlas.Valid())
                    {
                        atlas->SetReleasePixelsOnUpload(playerMode);
                    }
                }
                PrintText(object, text, vertices, halfWidth, halfHeight, text->GetCurrentPage(), playerMode);
                text->MarkAsRendered();
                const TextComponent::Style style = text->GetStyleForPage(text->GetCurrentPage());
                // Tested before RunPlayerSteps, which would already have snapped a page without
                // type-out to its end and so silenced its voice line.
                if (!text->CurrentPageComplete() && playerMode && !style.voice.empty() && Hooks().playVoice != nullptr)
                {
                    Hooks().playVoice(pool, style.voice.c_str());
                }
            }
            if (vertices.empty())
            {
                // Reached with empty text, with whitespace alone or without a font: the old mesh
                // must go, or the former text would still be drawn.
                context.DiscardMesh(meshId);
                meshOffset = -1;
            }
            else
            {
                const int count = static_cast<int>(vertices.size());
                meshOffset = context.FindFreeVertexOffset(count);
                if (meshOffset < 0)
                {
                    // New space is allocated only when no free range holds the count.
                    meshOffset = context.AllocateVerts(count);
                }
                std::copy(vertices.begin(), vertices.end(), context.GetVertices() + meshOffset);
                context.RegisterMesh(meshId, meshOffset, count);
            }
        }
        // Stays -1 without text, font or atlas; nothing is queued then, though the player steps
        // still run.
        int texture = -1;
        if (!text->GetDisplayCodes().empty() && font.Valid())
        {
            Handle<ImageAsset> atlas = font->GetTextureForCharacter(size, text->GetDisplayCodes()[0]);
            if (atlas.Valid())
            {
                texture = context.GetTextureHandle(atlas);
            }
        }
        const int vertexCount = meshOffset >= 0 ? context.GetVertexCountForMesh(meshId) : 0;
        int drawCount = 0;
        if (meshOffset >= 0 && vertexCount >= 1)
        {
            drawCount = vertexCount;
            if (playerMode)
            {
                BoxFrame box;
                box.text = text;
                box.object = object;
                box.context = &context;
                box.time = &time;
                box.scene = scene;
                box.meshOffset = meshOffset;
                box.vertexCount = vertexCount;
                box.halfWidth = halfWidth;
                box.halfHeight = halfHeight;
                // May lower drawCount to 0, for instance before the first character is revealed,
                // and then no mesh is queued.
                RunPlayerSteps(box, pool, drawCount, cursorsInUse);
            }
        }
        if (drawCount > 0 && texture >= 0)
        {
            // The vertices stay in local space and the object's transform travels with the mesh,
            // so moving, turning or scaling the object needs no rebuild.
            Mesh mesh;
            mesh.vertexOffset = meshOffset;
            mesh.vertexCount = drawCount;
            mesh.textureId = texture;
            const Vector2 position = object->LocalToWorldSpace(Vector2(0.0f, 0.0f));
            const Vector2 scale = object->GetScale();
            const float rotation = object->GetRotation();
            mesh.x = position.x;
            mesh.y = position.y;
            mesh.scaleX = scale.x;
            mesh.scaleY = scale.y;
            mesh.layer = object->GetLayer();
            mesh.rotation = rotation;
            mesh.tint = text->GetTint();
            mesh.identifier = 0;
            mesh.blendMode = 1;
            mesh.filter = 0;
            context.DrawMesh(mesh);
        }
    }

    // The cursor of a hidden box disappears unless a visible box uses the same object.
    for (const Handle<GameObjectReference>& reference : hiddenCursors)
    {
        // Only enabled boxes with type-out on and vertices to show have entered their cursor in
        // this list.
        const bool inUse = std::any_of(cursorsInUse.begin(), cursorsInUse.end(),
                                       [&reference](const Handle<GameObject>& cursor)
                                       { return cursor->GetPersistentIdentifier() == reference->GetValue(); });
        if (!inUse && scene.Valid())
        {
            Handle<GameObject> cursor = scene->FindObjectByReference(reference);
            if (cursor.Valid())
            {
                cursor->SetEnabled(false);
            }
        }
    }
}
} // namespace Tvr
