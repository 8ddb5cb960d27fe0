#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Moves an object or a whole layer folder directly in front of or behind another object or folder.
class SetLayerAction : public ActionKind<SetLayerAction, MakeTypeID("ATSL")>
{
public:
    // What a reference field designates: an object, or a layer folder by its path.
    enum Kind : int32_t
    {
        ObjectKind = 0,
        FolderKind = 1,
    };

    static const SettingTable<SetLayerAction>& Settings();

    void Init() override;
    void Run() override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    const Handle<GameObjectReference>& GetReference() const { return mReference; }
    // A folder given by path: the reference is cleared and the kind becomes a folder.
    void SetTargetFolder(const char* path);
    void SetReferenceFolder(const char* path);
    const Handle<StringObject>& GetTargetFolder() const { return mTargetPath; }
    const Handle<StringObject>& GetReferenceFolder() const { return mReferencePath; }
    int32_t GetLayerChange() const { return mLayerChange; }
    // 0 in front of the reference, 1 behind it.
    void SetLayerChange(int32_t change) { mLayerChange = change; }

private:
    // The folder path and object identifier one side of the move designates; false when neither.
    bool ResolveSide(const Handle<GameObjectReference>& reference, Handle<StringObject>& path, uint64_t& id);
    const char* Label(const Handle<GameObjectReference>& reference, const Handle<StringObject>& path,
                      int32_t kind) const;

    Handle<GameObjectReference> mTarget;
    Handle<StringObject> mTargetPath;
    int32_t mTargetKind = ObjectKind;
    Handle<GameObjectReference> mReference;
    Handle<StringObject> mReferencePath;
    int32_t mReferenceKind = ObjectKind;
    int32_t mLayerChange = 0;
};
} // namespace Tvr
