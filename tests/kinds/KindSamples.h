#pragma once
// Samples of the action and component kinds with every setting other than its default: the editor build
// changes each field of a kind's field array to a value its field type allows, binds some number fields to
// a variable, puts an action into every sequence a field names, and then applies the per-kind setter calls
// of KindExtras.h for what no field reaches. Header-only: only the kinds suite uses it.

#include "engine/actions/WaitAction.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TypeMap.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Tvr::Test
{
// Persistent identifiers of the scene objects that object references in the samples name.
inline constexpr uint64_t kSampleTargetObject = 0x7A0001;
inline constexpr uint64_t kSampleSecondObject = 0x7A0002;
// Their unique identifiers in the running instance (what an object-reference field holds), set by the
// fixture once it has made them.
struct SampleTargets
{
    int64_t first = -1;
    int64_t second = -1;
};
inline SampleTargets& Targets()
{
    static SampleTargets sTargets;
    return sTargets;
}
// The variable that bound fields name, and the list that list fields name.
inline constexpr uint64_t kSampleVariable = 0x5EED000000001234ULL;
inline constexpr uint64_t kSampleList = 0x1157000000000042ULL;

struct SampleReport
{
    // Faults of the sample itself (a kind of the editor build without a field array, ...).
    std::vector<std::string> problems;
    // Fields whose value after the change is still the kind's default.
    std::vector<std::string> unchanged;
};

struct FieldSnapshot
{
    std::string name;
    std::string text;
};

inline std::string FourLetters(int32_t id)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
    {
        const char c = static_cast<char>((static_cast<uint32_t>(id) >> (24 - 8 * i)) & 0xFF);
        text[static_cast<size_t>(i)] = (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

inline const StructDescription* DescriptionOf(Object* object)
{
    if (auto* action = dynamic_cast<Action*>(object))
    {
        const ActionDescription* record = action->Describe();
        return record != nullptr ? record->description : nullptr;
    }
    if (auto* component = dynamic_cast<GameComponent*>(object))
    {
        return component->Describe();
    }
    return nullptr;
}

inline bool ShowsNoValue(FieldType type)
{
    return type == FieldType::Label || type == FieldType::HorizontalRule || type == FieldType::SameLine;
}

inline Handle<ActionSequence> SequenceNamed(uint64_t identifier)
{
    if (identifier == 0)
    {
        return Handle<ActionSequence>();
    }
    return Handle<ActionSequence>(dynamic_cast<ActionSequence*>(ObjectTracker::GetInstance()->FindObject(identifier)));
}

inline bool HoldsTextValue(const FieldInstance& field, FieldType type)
{
    switch (type)
    {
    case FieldType::String:
    case FieldType::AssetReference:
    case FieldType::AutocompleteString:
    case FieldType::MultilineString:
        return true;
    case FieldType::ObjectReference:
        return field.referenceIsText != 0;
    default:
        return false;
    }
}

// One value as text, for comparing a kind's fields before and after a round trip.
inline std::string ValueText(const FieldInstance& field, FieldType type)
{
    char buffer[160];
    std::string text;
    if (field.variableId != 0)
    {
        std::snprintf(buffer, sizeof(buffer), "var %llx scope %llx ", static_cast<unsigned long long>(field.variableId),
                      static_cast<unsigned long long>(field.variableScope));
        text += buffer;
    }
    if (HoldsTextValue(field, type))
    {
        return text + "text '" + (field.value.text != nullptr ? field.value.text : "(null)") + "'";
    }
    switch (type)
    {
    case FieldType::Float:
        std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(field.value.number));
        break;
    case FieldType::Boolean:
        std::snprintf(buffer, sizeof(buffer), "%s", field.value.boolean ? "true" : "false");
        break;
    case FieldType::Color:
    case FieldType::ColorHSV:
        std::snprintf(buffer, sizeof(buffer), "colour %.6g %.6g %.6g %.6g", static_cast<double>(field.value.color.r),
                      static_cast<double>(field.value.color.g), static_cast<double>(field.value.color.b),
                      static_cast<double>(field.value.color.a));
        break;
    case FieldType::ObjectReference:
        std::snprintf(buffer, sizeof(buffer), "object %llx", static_cast<unsigned long long>(field.value.objectID));
        break;
    case FieldType::ListReference:
        std::snprintf(buffer, sizeof(buffer), "list %llx source %d owner %lld",
                      static_cast<unsigned long long>(field.value.identifier), field.listSource,
                      static_cast<long long>(field.listOwner));
        break;
    case FieldType::ActionObject:
    {
        // The sequence's identifier differs from instance to instance: what it holds is compared.
        Handle<ActionSequence> sequence = SequenceNamed(field.value.identifier);
        std::snprintf(buffer, sizeof(buffer), "sequence of %d", sequence.Valid() ? sequence->GetActionCount() : -1);
        break;
    }
    default:
        std::snprintf(buffer, sizeof(buffer), "%d", field.value.integer);
        break;
    }
    return text + buffer;
}

inline std::string FieldText(const FieldInstance& field, const FieldInfo& info)
{
    if (field.entryCapacity > 0)
    {
        std::string text = "[" + std::to_string(field.entryCount) + ":";
        for (int i = 0; i < field.entryCount && field.value.entries != nullptr; ++i)
        {
            text += " " + ValueText(field.value.entries[i], info.type);
        }
        return text + "]";
    }
    return ValueText(field, info.type);
}

// The kind's shown field values as GetInfo gives them; empty where the kind has no field array.
inline std::vector<FieldSnapshot> SnapshotFields(const Handle<Object>& object)
{
    std::vector<FieldSnapshot> snapshot;
    const StructDescription* description = DescriptionOf(object.Get());
    auto* describable = dynamic_cast<DescribableObject*>(object.Get());
    if (description == nullptr || describable == nullptr)
    {
        return snapshot;
    }
    const FieldInstance* fields = describable->GetInfo(false);
    if (fields == nullptr)
    {
        return snapshot;
    }
    for (int i = 0; i < description->fieldCount; ++i)
    {
        const FieldInfo& info = description->fields[i];
        // A hidden field's entry may keep whatever was last edited there: only what is shown counts.
        if (ShowsNoValue(info.type) || !IsFieldShown(*description, fields, i))
        {
            continue;
        }
        snapshot.push_back(
            {FourLetters(info.id) + " '" + (info.label ? info.label : "") + "'", FieldText(fields[i], info)});
    }
    return snapshot;
}

// The sample files the fixture's asset storage holds, one per kind of asset a field may name.
inline constexpr const char* kSampleImagePath = "Images/sample.png";
inline constexpr const char* kSampleTextPath = "Dialog/sample.txt";
inline constexpr const char* kSampleFontPath = "Fonts/sample.ttf";
inline constexpr const char* kSampleFlipbookPath = "Flipbooks/sample.flip";

// A path of the kind of asset the field names, told by its label.
inline const char* SampleAssetPath(const char* label)
{
    const std::string text = label != nullptr ? label : "";
    const auto has = [&text](const char* word) { return text.find(word) != std::string::npos; };
    if (has("Font"))
    {
        return kSampleFontPath;
    }
    if (has("Dialog"))
    {
        return kSampleTextPath;
    }
    if (has("Flipbook"))
    {
        return kSampleFlipbookPath;
    }
    if (has("Sound"))
    {
        return "Sounds/sample.wav";
    }
    if (has("Scene"))
    {
        return "Scenes/sample.sne";
    }
    if (has("Snippet"))
    {
        return "Snippets/sample.snip";
    }
    return kSampleImagePath;
}

namespace Detail
{
inline void SetText(FieldInstance& field, const char* text)
{
    std::free(const_cast<char*>(field.value.text));
    field.value.text = strdup(text);
}

// Values differ from field to field (by salt), so that two settings of one type that trade places in the
// archive change its bytes.
inline double NextNumber(const FieldInfo& info, double current, bool integer, int salt)
{
    std::vector<double> candidates;
    if (info.maximum > info.minimum)
    {
        const double first = 0.375 + 0.0625 * (salt % 4);
        for (double share : {first, 0.625, 1.0, 0.0})
        {
            double value = info.minimum + (info.maximum - info.minimum) * share;
            if (info.step > 0.0f)
            {
                value = info.minimum + std::round((value - info.minimum) / info.step) * info.step;
            }
            candidates.push_back(integer ? std::round(value) : value);
        }
    }
    else
    {
        candidates = integer ? std::vector<double>{3.0 + salt, 2.0 + salt}
                             : std::vector<double>{3.25 + 0.5 * salt, 2.75 + 0.5 * salt};
    }
    for (double candidate : candidates)
    {
        if (std::fabs(candidate - current) > 1e-6)
        {
            return candidate;
        }
    }
    return current;
}

// Changes one value (a single field, or one entry of a list field) to another its type allows.
inline void ChangeValue(FieldInstance& field, const FieldInfo& info, int& bindable, int salt)
{
    const std::string suffix = " " + std::to_string(salt);
    if (field.valueMode == 2 || field.valueMode == 3)
    {
        // Only a variable can be named here.
        field.variableId = kSampleVariable + static_cast<uint64_t>(salt);
        return;
    }
    const bool mayBind = field.valueMode == 0;
    switch (info.type)
    {
    case FieldType::Integer:
    case FieldType::Float:
        // Every second field that takes a variable is bound to one, the rest hold literals.
        if (mayBind && (bindable++ % 2) == 1)
        {
            field.variableId = kSampleVariable + static_cast<uint64_t>(salt);
            field.variableScope = 0;
            return;
        }
        if (info.type == FieldType::Integer)
        {
            field.value.integer = static_cast<int32_t>(NextNumber(info, field.value.integer, true, salt));
        }
        else
        {
            field.value.number = static_cast<float>(NextNumber(info, field.value.number, false, salt));
        }
        return;
    case FieldType::Boolean:
        field.value.boolean = !field.value.boolean;
        return;
    case FieldType::String:
        SetText(field, ("Sample text" + suffix).c_str());
        return;
    case FieldType::AutocompleteString:
        SetText(field, ("sample-word" + suffix).c_str());
        return;
    case FieldType::MultilineString:
        SetText(field, ("First line\nSecond line" + suffix).c_str());
        return;
    case FieldType::AssetReference:
        SetText(field, SampleAssetPath(info.label));
        return;
    case FieldType::Color:
    case FieldType::ColorHSV:
        field.value.color = Color(0.25f + 0.0625f * static_cast<float>(salt % 8), 0.5f, 0.75f, 0.625f);
        return;
    case FieldType::StringList:
        if (info.choiceCount > 1)
        {
            field.value.integer = (field.value.integer + 1) % info.choiceCount;
        }
        return;
    case FieldType::DynamicStringList:
    {
        const int count = field.dynamicChoicesSize / 8;
        if (count > 1)
        {
            field.value.integer = (field.value.integer + 1) % count;
        }
        return;
    }
    case FieldType::ChannelList:
        // Channels travel as special object identifiers: channel 3.
        field.value.objectID = static_cast<int64_t>(~uint64_t{1024 + 3});
        return;
    case FieldType::ObjectReference:
        if (field.referenceMode == 1 && (bindable++ % 2) == 0)
        {
            // A reference that may name a layer folder instead of an object names one.
            if (field.referenceIsText != 0)
            {
                std::free(const_cast<char*>(field.value.text));
            }
            field.referenceIsText = 1;
            field.value.text = strdup(("Sample Folder" + suffix).c_str());
        }
        else if (field.referenceIsText != 0)
        {
            SetText(field, ("Sample Folder" + suffix).c_str());
        }
        else
        {
            // Every second reference names the second target, so that two references of a kind differ.
            field.value.objectID = (bindable++ % 2) == 0 ? Targets().first : Targets().second;
        }
        return;
    case FieldType::ListReference:
        field.value.identifier = kSampleList;
        field.listOwner = Targets().first;
        return;
    default:
        // Sequences are filled once the kind has made them; labels carry nothing.
        return;
    }
}

// Puts one action into every empty sequence the fields name.
inline void FillSequences(const FieldInstance* fields, const StructDescription& description, double seconds)
{
    for (int i = 0; i < description.fieldCount && fields != nullptr; ++i)
    {
        if (description.fields[i].type != FieldType::ActionObject)
        {
            continue;
        }
        const FieldInstance& field = fields[i];
        std::vector<uint64_t> identifiers;
        if (field.entryCapacity > 0)
        {
            for (int j = 0; j < field.entryCount && field.value.entries != nullptr; ++j)
            {
                identifiers.push_back(field.value.entries[j].value.identifier);
            }
        }
        else
        {
            identifiers.push_back(field.value.identifier);
        }
        for (uint64_t identifier : identifiers)
        {
            Handle<ActionSequence> sequence = SequenceNamed(identifier);
            if (sequence.Valid() && sequence->GetActionCount() == 0)
            {
                sequence->AddAction<WaitAction>()->GetSeconds() = ValueReference(seconds);
                seconds += 0.5;
            }
        }
    }
}
} // namespace Detail

// Per-kind setter calls for what the field arrays do not reach (KindExtras.h).
void ApplyKindExtras(const std::string& type, const Handle<Object>& object, const Handle<GameObject>& owner, int pool);

// Changes every field of the kind's array, fills its sequences, then applies the kind's extras.
inline void MakeSample(const Handle<Object>& object, const Handle<GameObject>& owner, int pool, SampleReport& report)
{
    auto* describable = dynamic_cast<DescribableObject*>(object.Get());
    if (describable == nullptr)
    {
        report.problems.push_back("neither an action nor a component");
        return;
    }
    const std::string type = FourLetters(static_cast<int32_t>(describable->GetTypeIdentifier()));
    const StructDescription* description = DescriptionOf(object.Get());
    if (description != nullptr && description->fieldCount > 0)
    {
        FieldInstance* copy = describable->GetInfo(true);
        if (copy == nullptr)
        {
            report.problems.push_back("no field array in the editor build");
        }
        else
        {
            int bindable = 0;
            for (int i = 0; i < description->fieldCount; ++i)
            {
                const FieldInfo& info = description->fields[i];
                FieldInstance& field = copy[i];
                if (ShowsNoValue(info.type))
                {
                    continue;
                }
                if (field.entryCapacity > 0)
                {
                    const int wanted = std::min(2, field.entryCapacity);
                    for (int j = field.entryCount; j < wanted && field.value.entries != nullptr; ++j)
                    {
                        field.value.entries[j].variableId = 0;
                        field.value.entries[j].value.identifier = 0;
                    }
                    field.entryCount = std::max(field.entryCount, wanted);
                    field.modified = true;
                    for (int j = 0; j < field.entryCount && field.value.entries != nullptr; ++j)
                    {
                        Detail::ChangeValue(field.value.entries[j], info, bindable, i + 8 * j);
                    }
                    continue;
                }
                Detail::ChangeValue(field, info, bindable, i);
                field.modified = true;
            }
            describable->UpdateInfo(copy);
            FreeDuplicatedFields(copy, *description);
            Detail::FillSequences(describable->GetInfo(false), *description, 0.75);
        }
    }
    ApplyKindExtras(type, object, owner, pool);

    // What kept its default: compared with a new instance of the kind.
    Handle<Object> fresh(TypeMap::CreateByType(static_cast<int>(describable->GetTypeIdentifier()), pool));
    const std::vector<FieldSnapshot> before = SnapshotFields(fresh);
    const std::vector<FieldSnapshot> after = SnapshotFields(object);
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    {
        if (before[i].text == after[i].text)
        {
            report.unchanged.push_back(after[i].name + " = " + after[i].text);
        }
    }
}
} // namespace Tvr::Test
