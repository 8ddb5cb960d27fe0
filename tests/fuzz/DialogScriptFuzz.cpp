// Arbitrary bytes as a dialog script: parsed into blocks, composed back into a script, and that parsed
// again.
#include "engine/assets/TextAsset.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/core/Handle.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int pool = Tvr::Fuzz::Pool();
    if (size > (1u << 16))
    {
        return 0;
    }
    Tvr::Handle<Tvr::TextAsset> script(Tvr::ObjectTracker::CreateObject<Tvr::TextAsset>(pool));
    script->SetPath("fuzz.txt");
    const uint8_t* bytes = Tvr::Fuzz::Copy(data, size);
    script->DecodeRawData(bytes, static_cast<int>(size));
    delete[] bytes;
    Tvr::Handle<Tvr::DialogFlowComponent> dialog(Tvr::ObjectTracker::CreateObject<Tvr::DialogFlowComponent>(pool));
    dialog->SetDialogText(script);
    const std::string composed = dialog->ComposeScript();
    Tvr::Handle<Tvr::TextAsset> again(Tvr::ObjectTracker::CreateObject<Tvr::TextAsset>(pool));
    again->SetPath("again.txt");
    again->DecodeRawData(reinterpret_cast<const uint8_t*>(composed.data()), static_cast<int>(composed.size()));
    dialog->SetDialogText(again);
    dialog->SetDialogText(Tvr::Handle<Tvr::TextAsset>());
    return 0;
}
