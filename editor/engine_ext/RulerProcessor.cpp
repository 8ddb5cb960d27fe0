#include "editor/engine_ext/EditorProcessors.h"

namespace Tvr
{
void RulerProcessor::Init() {}
void RulerProcessor::Process() {}
uint64_t RulerProcessor::GetMeshIdentifier(Record record) const
{
    return mIdentities[record].Valid() ? mIdentities[record]->GetUniqueID() : 0;
}
} // namespace Tvr
