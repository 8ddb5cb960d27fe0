// Arbitrary bytes as the text or CSV file a list is made from (the first byte says whether its first row
// is a header), then the list written into an archive and read back into another database.
#include "engine/assets/TextAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Handle.h"
#include "engine/data/ListDatabase.h"
#include "engine/scene/GameObject.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int pool = Tvr::Fuzz::Pool();
    if (size < 1 || size > (1u << 16))
    {
        return 0;
    }
    Tvr::Handle<Tvr::TextAsset> text(Tvr::ObjectTracker::CreateObject<Tvr::TextAsset>(pool));
    text->SetPath("fuzz.csv");
    const uint8_t* bytes = Tvr::Fuzz::Copy(data + 1, size - 1);
    text->DecodeRawData(bytes, static_cast<int>(size - 1));
    delete[] bytes;
    Tvr::Handle<Tvr::ListDatabase> lists(Tvr::ObjectTracker::CreateObject<Tvr::ListDatabase>(pool));
    const uint64_t list = lists->CreateList();
    lists->SetListFirstRowIsHeader(list, (data[0] & 1) != 0);
    lists->LoadFromAsset(list, text, Tvr::Handle<Tvr::GameObject>());
    Tvr::Handle<Tvr::Archive> archive(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(pool));
    lists->Serialize(archive, -1, false);
    Tvr::Handle<Tvr::ListDatabase> copy(Tvr::ObjectTracker::CreateObject<Tvr::ListDatabase>(pool));
    copy->Deserialize(archive, -1, Tvr::Handle<Tvr::GameObject>());
    return 0;
}
