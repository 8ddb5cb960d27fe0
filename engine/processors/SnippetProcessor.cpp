#include "engine/processors/SnippetProcessor.h"

#include "engine/scene/Scene.h"

namespace Tvr
{
void SnippetProcessor::Process() {}

void SnippetProcessor::RefreshAllSnippets(const Handle<Scene>& scene)
{
    // Snippet components and their assets are not part of the engine yet: no instance to refresh.
}
} // namespace Tvr
