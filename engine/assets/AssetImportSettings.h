#pragma once

#include "engine/core/Archive.h"
#include "engine/core/DescribableObject.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"

#include <cstdint>
#include <span>
#include <string>

struct FieldInstance;
struct StructDescription;

namespace Tvr
{
class Archive;
class Asset;

// How one file becomes an asset (mip maps for an image, a flipbook's frame rate, an audio set's sounds).
// The project keeps one record per asset path and writes it into the project document under its type
// identifier; the decoder job applies it to the asset just before the asset decodes its bytes, on a
// worker thread. Everything else runs on the main thread.
class AssetImportSettings : public DescribableObject
{
public:
    // Copies the settings into the asset; the base does nothing.
    virtual void Apply(const Handle<Asset>& asset) {}
    // Whether a change of the settings needs the file decoded again.
    virtual bool SettingsChangeRequiresReload() const { return true; }
    // Why the inspector's fields cannot be taken as they are (a minimum above its maximum); empty when they
    // can. UpdateInfo takes nothing of fields it refuses.
    virtual std::string RefuseSettings(const FieldInstance* /*fields*/) const { return std::string(); }
    // The author has finished a change: what the settings keep in a file of their own (an audio set's file)
    // is written now, not at every step of a drag.
    virtual void CommitSettings() {}
    // The file the record belongs to got another project path; the base keeps no path of its own.
    virtual void FollowFile(const char* path) {}
    // Writes one entry, typed by the kind, under the parent entry.
    virtual void Serialize(Handle<Archive> archive, int parent, bool forPlay) const = 0;
    // Reads the record from its entry; what the entry lacks keeps its default.
    virtual void Deserialize(Handle<Archive> archive, int entry) = 0;
    virtual const StructDescription* Describe() const = 0;

protected:
    // A flag child of the entry by the lowest bit of its byte: false without the child, `whenShort` when the
    // child is too short to hold its byte.
    static bool ReadFlagBit(const Archive& archive, int entry, int32_t tag, bool whenShort = false)
    {
        const int child = archive.FindChildIDByType(tag, entry);
        if (child < 0)
        {
            return false;
        }
        uint8_t value = 0;
        return archive.ReadValue(child, value) ? (value & 1) != 0 : whenShort;
    }
};

// What every kind of import settings has in the same form: its factory and type identifier, the field array
// made from its description and freed with it, the checks around the inspector's fields and the record's
// entry. A kind derives as `class ImageAssetImportSettings : public ImportSettingsKind<ImageAssetImportSettings,
// MakeTypeID("IAIS")>` and writes only what its settings are:
//   static const StructDescription& Description();
//   void ResetSettings();                                    // the defaults, on Init
//   void ShowSettings(FieldInstance* fields);                // into the kind's own (non-null) array
//   void TakeSettings(const FieldInstance* fields);          // from an array that fits the description
//   void WriteSettings(const Handle<Archive>& archive, int entry) const; // the children of the kind's entry
//   void ReadSettings(const Handle<Archive>& archive, int entry);        // from a valid entry
template <class Kind, int32_t Type> class ImportSettingsKind : public AssetImportSettings
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(Type);

    ~ImportSettingsKind() override { FreeFields(mFields, Kind::Description()); }
    static Object* Factory(int pool) { return ObjectTracker::CreateObject<Kind>(pool); }

    void Init() override
    {
        Self().ResetSettings();
        if (mFields == nullptr)
        {
            mFields = InitializeFields(Kind::Description());
        }
    }

    void Shutdown() override
    {
        FreeFields(mFields, Kind::Description());
        mFields = nullptr;
    }

    FieldInstance* GetInfo(bool duplicate) override
    {
        if (mFields != nullptr)
        {
            Self().ShowSettings(mFields);
        }
        if (duplicate)
        {
            return mFields != nullptr ? DuplicateFields(mFields, Kind::Description()) : nullptr;
        }
        return mFields;
    }

    void UpdateInfo(const FieldInstance* fields) override
    {
        if (fields != nullptr && CheckFieldIntegrity(Kind::Description(), fields) && RefuseSettings(fields).empty())
        {
            Self().TakeSettings(fields);
        }
    }

    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    // One entry of the kind's type holding a zero byte, the settings as its children.
    void Serialize(Handle<Archive> archive, int parent, bool) const override
    {
        if (!archive.Valid())
        {
            return;
        }
        const int entry = archive->AddValue(Type, parent, uint8_t{0});
        static_cast<const Kind&>(*this).WriteSettings(archive, entry);
    }

    void Deserialize(Handle<Archive> archive, int entry) override
    {
        if (archive.Valid() && entry >= 0)
        {
            Self().ReadSettings(archive, entry);
        }
    }

    const StructDescription* Describe() const override { return &Kind::Description(); }

protected:
    // The field of the kind's description with the identifier; null for a null array or an unknown field.
    static FieldInstance* FieldOf(FieldInstance* fields, int32_t id)
    {
        const int index = GetFieldIndex(Kind::Description(), id);
        return fields != nullptr && index >= 0 ? &fields[index] : nullptr;
    }
    static const FieldInstance* FieldOf(const FieldInstance* fields, int32_t id)
    {
        return FieldOf(const_cast<FieldInstance*>(fields), id);
    }
    static void ShowFlag(FieldInstance* fields, int32_t id, bool value)
    {
        if (FieldInstance* field = FieldOf(fields, id))
        {
            field->value.boolean = value;
        }
    }
    // From an array that fits the description (UpdateInfo checked it), so the field is there.
    static bool TakeFlag(const FieldInstance* fields, int32_t id) { return FieldOf(fields, id)->value.boolean; }

private:
    Kind& Self() { return static_cast<Kind&>(*this); }

    // Made from the description in the editor build; null in the players.
    FieldInstance* mFields = nullptr;
};

// A kind whose settings are on-off options only, each a Boolean field of its description and a flag child
// of its entry, all off by default. Instead of the five settings functions the kind lists its options once:
//   static std::span<const FlagOption> Options();
template <class Kind, int32_t Type> class FlagImportSettingsKind : public ImportSettingsKind<Kind, Type>
{
public:
    struct FlagOption
    {
        int32_t field;
        bool Kind::*member;
        // What a child too short for its byte leaves: the option as it is, or off.
        bool keepWhenShort;
    };

    void ResetSettings()
    {
        for (const FlagOption& option : Kind::Options())
        {
            Self().*option.member = false;
        }
    }

    void ShowSettings(FieldInstance* fields)
    {
        for (const FlagOption& option : Kind::Options())
        {
            Base::ShowFlag(fields, option.field, Self().*option.member);
        }
    }

    void TakeSettings(const FieldInstance* fields)
    {
        for (const FlagOption& option : Kind::Options())
        {
            Self().*option.member = Base::TakeFlag(fields, option.field);
        }
    }

    void WriteSettings(const Handle<Archive>& archive, int entry) const
    {
        for (const FlagOption& option : Kind::Options())
        {
            archive->AddFlag(option.field, entry, static_cast<const Kind&>(*this).*option.member);
        }
    }

    // A missing child reads as off.
    void ReadSettings(const Handle<Archive>& archive, int entry)
    {
        for (const FlagOption& option : Kind::Options())
        {
            bool& value = Self().*option.member;
            value = AssetImportSettings::ReadFlagBit(*archive, entry, option.field, option.keepWhenShort && value);
        }
    }

private:
    using Base = ImportSettingsKind<Kind, Type>;
    Kind& Self() { return static_cast<Kind&>(*this); }
};
} // namespace Tvr
