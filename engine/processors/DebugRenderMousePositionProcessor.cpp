/*
 * Keeps one cached quad for the pointer marker and submits it again on each pass while the current
 * scene's debug tools are on. The render context holds the vertices under this processor's unique
 * identifier, so the processor has no state of its own, and a pass only fills in a fresh mesh
 * record with the pointer's position.
 */
#include "engine/processors/DebugRenderMousePositionProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/game/InputManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshUtils.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
void DebugRenderMousePositionProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid())
    {
        return;
    }
    const Handle<RenderContext> render = root->GetRenderContext();
    const Handle<SceneManager> scenes = root->GetSceneManager();
    const Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    const Handle<InputManager> input = root->GetInputManager();
    if (!render.Valid() || !scene.Valid() || !scene->GetDebugToolsEnabled() || !input.Valid())
    {
        return;
    }

    const uint64_t id = GetUniqueID();
    int offset = render->GetVertexOffsetForMesh(id);
    int count = render->GetVertexCountForMesh(id);
    // An offset of -1 means that no mesh is registered under this identifier yet. The quad is then
    // built as two triangles, hence 6 vertices.
    if (offset == -1)
    {
        offset = MeshUtils::CreateQuad(render, kMarkerSize, kMarkerSize);
        count = 6;
        render->RegisterMesh(id, offset, count);
        render->MarkVertexRangeChanged(offset, count);
    }

    Mesh marker;
    marker.vertexOffset = offset;
    marker.vertexCount = count;
    // The white texture leaves the tint below as the marker's colour.
    marker.textureId = render->GetTextureHandle(render->GetWhiteTexture());
    const Vector2 pointer = input->GetMousePosition();
    marker.x = pointer.x;
    marker.y = pointer.y;
    marker.layer = kOverlayLayer;
    marker.tint = Color(1.0f, 0.0f, 1.0f, 0.5f);
    marker.blendMode = 1;
    marker.filter = 0;
    render->DrawMesh(marker);
}
} // namespace Tvr
