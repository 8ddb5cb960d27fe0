/*
 * Plays a camera shake by building a throwaway object for it and taking that object away again
 * afterwards. Run creates the object, gives its shake component the seven values, starts it and
 * keeps handles to both; Update polls the component and clears the handles when it stops. A valid
 * mShakeComponent is what makes Complete return false, so the handles serve as the running state.
 * ReadAxes brings records of two layouts into the same six axis settings, so Run needs to know
 * only one form.
 */
#include "engine/actions/ScreenShakeAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/components/ComponentArchive.h"
#include "engine/components/ScreenShakeComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
// These tags are named because ReadAxes looks the children up by them; the first six must be the
// same ones the table writes.
constexpr int32_t kHAMP = MakeTypeID("HAMP");
constexpr int32_t kHFRQ = MakeTypeID("HFRQ");
constexpr int32_t kHDLY = MakeTypeID("HDLY");
constexpr int32_t kVAMP = MakeTypeID("VAMP");
constexpr int32_t kVFRQ = MakeTypeID("VFRQ");
constexpr int32_t kVDLY = MakeTypeID("VDLY");
constexpr int32_t kCSAM = MakeTypeID("CSAM");
constexpr int32_t kCSFQ = MakeTypeID("CSFQ");
constexpr int32_t kCSAN = MakeTypeID("CSAN");
constexpr int32_t kCSRN = MakeTypeID("CSRN");
} // namespace

const SettingTable<ScreenShakeAction>& ScreenShakeAction::Settings()
{
    using Self = ScreenShakeAction;
    using Row = SettingRow<Self>;
    // The first axis row's reader fills all six axis values, which is why the other five have a
    // null reader: a second read per row could disturb values converted from the older layout. An
    // axis setting added here also has to be added to ReadAxes.
    static const Row rows[] = {
        Setting<&Self::mWait>("WAIT").Shown("", FieldType::Boolean).Flags(kSettingLowBit).WrittenAt(7),
        Setting<&Self::mDuration>("CSDR").Shown("Duration", FieldType::Float),
        // The two axes are read together: a record without them has the older single-axis layout.
        Setting<&Self::mHorizontalAmplitude>(kHAMP)
            .Shown("Horizontal Amplitude", FieldType::Float)
            .WrittenAt(1)
            .Reads([](Self& kind, const Row&, const SettingIO& io, int index)
                   { kind.ReadAxes(*io.archive, io.entry, index >= 0); }),
        Setting<&Self::mHorizontalFrequency>(kHFRQ)
            .Shown("Horizontal Frequency", FieldType::Float)
            .WrittenAt(2)
            .Reads(nullptr),
        Setting<&Self::mHorizontalDelay>(kHDLY)
            .Shown("Horizontal Start Delay", FieldType::Float)
            .WrittenAt(5)
            .Reads(nullptr),
        Setting<&Self::mVerticalAmplitude>(kVAMP)
            .Shown("Vertical Amplitude", FieldType::Float)
            .WrittenAt(3)
            .Reads(nullptr),
        Setting<&Self::mVerticalFrequency>(kVFRQ)
            .Shown("Vertical Frequency", FieldType::Float)
            .WrittenAt(4)
            .Reads(nullptr),
        Setting<&Self::mVerticalDelay>(kVDLY)
            .Shown("Vertical Start Delay", FieldType::Float)
            .WrittenAt(6)
            .Reads(nullptr),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void ScreenShakeAction::ReadAxes(const Archive& a, int entry, bool twoAxes)
{
    const int pool = GetPool();
    // The horizontal amplitude child alone decides the layout: its index is 0 or more when the
    // record has it.
    if (twoAxes)
    {
        ReadComponentReference(a, entry, kHAMP, mHorizontalAmplitude, pool);
        ReadComponentReference(a, entry, kHFRQ, mHorizontalFrequency, pool);
        ReadComponentReference(a, entry, kVAMP, mVerticalAmplitude, pool);
        ReadComponentReference(a, entry, kVFRQ, mVerticalFrequency, pool);
        ReadComponentReference(a, entry, kHDLY, mHorizontalDelay, pool);
        ReadComponentReference(a, entry, kVDLY, mVerticalDelay, pool);
        return;
    }
    // The older layout: one amplitude and frequency along an angle (or a random one), turned into the
    // two axes once, as literals.
    ValueReference amplitude;
    ValueReference frequency;
    ValueReference angle;
    ValueReference random;
    ReadComponentReference(a, entry, kCSAM, amplitude, pool);
    ReadComponentReference(a, entry, kCSFQ, frequency, pool);
    ReadComponentReference(a, entry, kCSAN, angle, pool);
    ReadComponentReference(a, entry, kCSRN, random, pool);
    // The old values are evaluated here, while the record is read. If one of them refers to a
    // variable, the shake keeps the number it had at this moment and does not follow later
    // changes. A random value above 0 asks for a random angle.
    const ScreenShakeComponent::AxisShake axes = ScreenShakeComponent::SplitSingleShake(
        static_cast<float>(amplitude.Get(pool)), static_cast<float>(frequency.Get(pool)),
        static_cast<float>(angle.Get(pool)), random.Get(pool) > 0.0);
    mHorizontalAmplitude = ValueReference(axes.horizontalAmplitude);
    mHorizontalFrequency = ValueReference(axes.horizontalFrequency);
    mVerticalAmplitude = ValueReference(axes.verticalAmplitude);
    mVerticalFrequency = ValueReference(axes.verticalFrequency);
    // The older layout has no delays, so both axes start together.
    mHorizontalDelay = ValueReference(0.0);
    mVerticalDelay = ValueReference(0.0);
}

void ScreenShakeAction::Run()
{
    const int pool = GetPool();
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
    Handle<ScreenShakeComponent> shake = object->AddComponent<ScreenShakeComponent>();
    // The component is set up and started before its object joins the scene, so the scene does not
    // receive a shake that still lacks its values.
    shake->SetCameraShake(mDuration, mHorizontalAmplitude, mHorizontalFrequency, mHorizontalDelay, mVerticalAmplitude,
                          mVerticalFrequency, mVerticalDelay);
    shake->Play();
    object->GetName()->Set("Camera Shake Effect");
    Handle<Scene> scene = FindCurrentScene(pool);
    if (scene.Valid())
    {
        scene->AddObject(object);
    }
    mShakeObject = object;
    mShakeComponent = shake;
}

void ScreenShakeAction::Update()
{
    // The shake goes on only while both handles are valid and the component plays. If something
    // else destroyed the object, the code falls through and the action still ends.
    if (mShakeObject.Valid() && mShakeComponent.Valid() && mShakeComponent->Playing())
    {
        return;
    }
    Handle<Scene> scene = FindCurrentScene(GetPool());
    if (scene.Valid() && mShakeObject.Valid())
    {
        scene->RemoveObject(mShakeObject);
    }
    // Cleared even when there was no scene to remove the object from; otherwise Complete would
    // stay false and a waiting sequence would hang.
    mShakeObject = nullptr;
    mShakeComponent = nullptr;
}

Handle<StringObject> ScreenShakeAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    // The %g format drops trailing zeros: 2.0 reads "Shake for 2 seconds" and 0.5 reads "Shake for
    // 0.5 seconds".
    summary->Format("Shake for %g seconds", mDuration.Get(GetPool()));
    return summary;
}
} // namespace Tvr
