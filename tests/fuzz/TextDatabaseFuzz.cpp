// Arbitrary bytes as a text database file: read into lines, written back, and the written text read
// again.
#include "engine/core/Handle.h"
#include "engine/data/TextDatabase.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int pool = Tvr::Fuzz::Pool();
    if (size > (1u << 16))
    {
        return 0;
    }
    // Exactly the input's bytes, not terminated: the reader is given a length.
    const uint8_t* bytes = Tvr::Fuzz::Copy(data, size);
    Tvr::Handle<Tvr::TextDatabase> database(Tvr::ObjectTracker::CreateObject<Tvr::TextDatabase>(pool));
    database->LoadText(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(size));
    delete[] bytes;
    const std::string written = database->WriteText();
    Tvr::Handle<Tvr::TextDatabase> again(Tvr::ObjectTracker::CreateObject<Tvr::TextDatabase>(pool));
    again->LoadText(written.data(), static_cast<int32_t>(written.size()));
    again->WriteText();
    database->Shutdown();
    again->Shutdown();
    return 0;
}
