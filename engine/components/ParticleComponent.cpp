#include "engine/components/ParticleComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Xorshift.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObjectReference.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kTagPLIF = MakeTypeID("PLIF");
constexpr int32_t kTagPLFS = MakeTypeID("PLFS");
constexpr int32_t kTagPPSX = MakeTypeID("PPSX");
constexpr int32_t kTagPPSY = MakeTypeID("PPSY");
constexpr int32_t kTagPVLX = MakeTypeID("PVLX");
constexpr int32_t kTagPVLY = MakeTypeID("PVLY");
constexpr int32_t kTagPVSX = MakeTypeID("PVSX");
constexpr int32_t kTagPVSY = MakeTypeID("PVSY");
constexpr int32_t kTagPFRX = MakeTypeID("PFRX");
constexpr int32_t kTagPFRY = MakeTypeID("PFRY");
constexpr int32_t kTagPDRG = MakeTypeID("PDRG");
constexpr int32_t kTagPROT = MakeTypeID("PROT");
constexpr int32_t kTagPRTS = MakeTypeID("PRTS");
constexpr int32_t kTagPRVL = MakeTypeID("PRVL");
constexpr int32_t kTagPRVS = MakeTypeID("PRVS");
constexpr int32_t kTagPSCM = MakeTypeID("PSCM");
constexpr int32_t kTagPSSM = MakeTypeID("PSSM");
constexpr int32_t kTagPSRM = MakeTypeID("PSRM");
constexpr int32_t kTagPGCL = MakeTypeID("PGCL");
// The older form's scales, in pixels.

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kUnitScale = 5.9604645e-8f; // 2^-24

const char* const kBlendingChoices[] = {"Alpha", "Additive"};

using Row = SettingRow<ParticleComponent>;

// What a record of the current form without a scale reads as.
constexpr double kMissingScale = 0.5;

// A value reference whose missing entry reads as another literal (a TemplateNumber) than a new emitter
// starts with.
template <auto Member, auto Missing> void ReadOr(ParticleComponent& kind, const Row&, const SettingIO& io, int index)
{
    if (!SettingCodec<ValueReference>::Read(*io.archive, index, kind.*Member, io.pool))
    {
        kind.*Member = ValueReference(TemplateNumber<Missing>());
    }
}

// The scales of the older form, in pixels, read only from a record without the current ones.
template <auto Member, auto Missing>
void ReadPixelScale(ParticleComponent& kind, const Row& self, const SettingIO& io, int index)
{
    if (!RecordHolds<kTagPSCM>(io))
    {
        ReadOr<Member, Missing>(kind, self, io, index);
    }
}

// A colour whose missing entry reads as white.
template <auto Member> void ReadColorOrWhite(ParticleComponent& kind, const Row&, const SettingIO& io, int index)
{
    if (!SettingCodec<Color>::Read(*io.archive, index, kind.*Member))
    {
        kind.*Member = Color::WHITE;
    }
}

template <auto Member> constexpr Row Value(SettingTag tag, const char* label, double initial, int32_t rank)
{
    return Setting<Member>(tag, initial).Shown(label, FieldType::Float).WrittenAt(rank);
}

float Resolve(const ValueReference& reference, int pool)
{
    return static_cast<float>(reference.Get(pool));
}

Handle<RenderContext> RenderContextOf(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetRenderContext() : Handle<RenderContext>();
}
} // namespace

const SettingTable<ParticleComponent>& ParticleComponent::Settings()
{
    using Kind = ParticleComponent;
    static constexpr auto kImagePath = [](const Kind& kind) -> const char*
    { return kind.mImage.Valid() ? kind.mImage->GetPath() : ""; };
    static constexpr auto kLoadImage = [](Kind& kind, const char* path, const SettingIO& io)
    { kind.mImage = LoadImageAsset(path, false, io.pool); };
    static constexpr auto kEditImage = [](Kind& kind, const char* path, int pool)
    {
        const Handle<ImageAsset> image =
            path != nullptr && path[0] != '\0' ? LoadImageAsset(path, true, pool) : Handle<ImageAsset>();
        if (image.Valid())
        {
            kind.mImage = image;
        }
    };
    static const Row rows[] = {
        // The image's path, written last ("none" without one); an empty field leaves the image alone.
        AssetPathSetting<kImagePath, kLoadImage, kEditImage>("PTPI")
            .ShownAs("PTEX", "Image", FieldType::AssetReference)
            .WrittenAt(30),
        Setting<&Kind::mMaxParticles>("PMAX", 128.0)
            .Shown("Max Particles", FieldType::Integer)
            .Range(1.0f, 20000.0f, 1.0f)
            .WrittenAt(0)
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    int32_t max = 128;
                    io.archive->ReadValue(index, max);
                    kind.mMaxParticles = ClampMaxParticles(max);
                })
            // Taken back together with the active count, the next field.
            .Applies(nullptr),
        Setting<&Kind::mActiveParticles>("PCNT", 128.0)
            .Shown("Active Particles", FieldType::Integer)
            .WrittenAt(1)
            .Applies(
                [](Kind& kind, const Row& self, const FieldInstance& field, int pool)
                {
                    const FieldInstance& maxField = (&field)[-1];
                    const int32_t oldMax = kind.mMaxParticles;
                    kind.mMaxParticles = ClampMaxParticles(maxField.value.integer);
                    kind.mActiveParticles.UpdateByFieldInstance(&field, &self.field, pool);
                    if (kind.mMaxParticles != oldMax && kind.mActiveParticles.IsLiteral() &&
                        static_cast<int64_t>(kind.mActiveParticles.GetLiteral() + 0.5) == oldMax)
                    {
                        // An emitter that used all its particles keeps doing so.
                        kind.mActiveParticles.Set(static_cast<double>(kind.mMaxParticles), pool);
                    }
                }),
        // Stored 1 for alpha, 2 for additive; chosen 0 and 1.
        Setting<&Kind::mBlending>("PBLD", 1.0)
            .Choices("Blending", kBlendingChoices)
            .WrittenAt(2)
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.integer = kind.mBlending == 2 ? 1 : 0; })
            .Applies([](Kind& kind, const Row&, const FieldInstance& field, int)
                     { kind.mBlending = field.value.integer == 1 ? 2 : 1; }),
        // A change of either starts the particles over.
        LowBitFlagSetting<&Kind::mLoop>("PLOP", true)
            .Shown("Loop", FieldType::Boolean)
            .WrittenAt(3)
            .Applies([](Kind& kind, const Row&, const FieldInstance& field, int)
                     { kind.SetRestartingFlag(kind.mLoop, field.value.boolean); }),
        LowBitFlagSetting<&Kind::mPreWarm>("PPRW", true)
            .Shown("Pre-warm", FieldType::Boolean)
            .WrittenAt(4)
            .Applies([](Kind& kind, const Row&, const FieldInstance& field, int)
                     { kind.SetRestartingFlag(kind.mPreWarm, field.value.boolean); }),
        LowBitFlagSetting<&Kind::mRewindWhenDisabled>("PRWD")
            .Shown("Rewind When Disabled", FieldType::Boolean)
            .WrittenAt(5),
        LowBitFlagSetting<&Kind::mReduceOverdraw>("POVD").Shown("Reduce Overdraw", FieldType::Boolean).WrittenAt(6),
        Setting<&Kind::mLinkSpawnToEmitter>("PDRV")
            .Shown("Link Spawn to Emitter", FieldType::ObjectReference)
            .WrittenAt(7),
        Decoration<Kind>("PHR0", "-", FieldType::HorizontalRule),
        Value<&Kind::mLifetime>(kTagPLIF, "Lifetime", 2.0, 24),
        Value<&Kind::mLifetimeRange>(kTagPLFS, "Lifetime Range", 0.5, 25).Reads(ReadOr<&Kind::mLifetimeRange, 0>),
        Value<&Kind::mSpawnRangeX>(kTagPPSX, "Spawn Range X", 0.0, 8),
        Value<&Kind::mSpawnRangeY>(kTagPPSY, "Spawn Range Y", 0.0, 9),
        Decoration<Kind>("PHR1", "-", FieldType::HorizontalRule),
        Value<&Kind::mVelocityX>(kTagPVLX, "Velocity X", 0.0, 10),
        Value<&Kind::mVelocityY>(kTagPVLY, "Velocity Y", 120.0, 11).Reads(ReadOr<&Kind::mVelocityY, 0>),
        Value<&Kind::mVelocityRangeX>(kTagPVSX, "Velocity Range X", 40.0, 12).Reads(ReadOr<&Kind::mVelocityRangeX, 0>),
        Value<&Kind::mVelocityRangeY>(kTagPVSY, "Velocity Range Y", 40.0, 13).Reads(ReadOr<&Kind::mVelocityRangeY, 0>),
        Value<&Kind::mForceX>(kTagPFRX, "Force X", 0.0, 14),
        Value<&Kind::mForceY>(kTagPFRY, "Force Y", -160.0, 15).Reads(ReadOr<&Kind::mForceY, 0>),
        Value<&Kind::mDrag>(kTagPDRG, "Drag", 0.0, 16).Range(0.0f, 10.0f, 0.01f),
        Decoration<Kind>("PHR2", "-", FieldType::HorizontalRule),
        Value<&Kind::mRotation>(kTagPROT, "Rotation", 0.0, 17),
        Value<&Kind::mRotationRange>(kTagPRTS, "Rotation Range", 0.0, 18),
        Value<&Kind::mSpin>(kTagPRVL, "Spin", 0.0, 19),
        Value<&Kind::mSpinRange>(kTagPRVS, "Spin Range", 0.0, 20),
        Decoration<Kind>("PHR3", "-", FieldType::HorizontalRule),
        // The scales of the current form (their unit the image's width), read only from a record of that form.
        Value<&Kind::mScale>(kTagPSCM, "Scale", 0.5, 21)
            .Reads(ReadInCurrentForm<kTagPSCM, &SettingMissingAs<&Kind::mScale, &kMissingScale>>),
        Value<&Kind::mScaleRange>(kTagPSSM, "Scale Range", 0.125, 22)
            .Reads(ReadInCurrentForm<kTagPSCM, &SettingMissingAs<&Kind::mScaleRange, 0>>),
        Value<&Kind::mScaleRate>(kTagPSRM, "Scale Rate", 0.0, 23)
            .Reads(ReadInCurrentForm<kTagPSCM, &SettingMissingAs<&Kind::mScaleRate, 0>>),
        // The older scales, in pixels: read only, converted once the whole record is read.
        CustomSetting<Kind>("PSCL").Reads(ReadPixelScale<&Kind::mScale, 16>),
        CustomSetting<Kind>("PSCS").Reads(ReadPixelScale<&Kind::mScaleRange, 0>),
        CustomSetting<Kind>("PSCR").Reads(ReadPixelScale<&Kind::mScaleRate, 0>),
        Decoration<Kind>("PHR4", "-", FieldType::HorizontalRule),
        ColorSetting<&Kind::mStartColor>("PCL0", Color::WHITE)
            .Shown("Start Color", FieldType::Color)
            .WrittenAt(26)
            .Reads(ReadColorOrWhite<&Kind::mStartColor>),
        // The gradient between the start and end colours: a marker entry with one colour entry each.
        CustomSetting<Kind>("PGRD")
            .ShownAs(kTagPGCL, "Color", FieldType::Color)
            .ArraySize(MAX_GRADIENT_COLORS)
            .WrittenAt(28)
            .Resets([](Kind& kind, const Row&) { kind.mGradient.clear(); })
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    const int gradient = io.archive->AddValue(tag, parent, uint8_t{0});
                    for (const Color& color : kind.mGradient)
                    {
                        SettingCodec<Color>::Write(*io.archive, gradient, kTagPGCL, color);
                    }
                    return gradient;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int gradient)
                {
                    const Archive& a = *io.archive;
                    kind.mGradient.clear();
                    const int children = gradient >= 0 ? a.GetChildCount(gradient) : 0;
                    for (int n = 0; n < children && static_cast<int>(kind.mGradient.size()) < MAX_GRADIENT_COLORS; ++n)
                    {
                        Color color;
                        // A child too short for a colour is passed over rather than read past its end.
                        if (SettingCodec<Color>::Read(a, a.GetChildID(gradient, n), color))
                        {
                            kind.mGradient.push_back(color);
                        }
                    }
                })
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int)
                {
                    if (field.value.entries != nullptr)
                    {
                        const int count = std::min(static_cast<int>(kind.mGradient.size()), field.entryCapacity);
                        for (int i = 0; i < count; ++i)
                        {
                            field.value.entries[i].value.color = kind.mGradient[static_cast<size_t>(i)];
                        }
                        field.entryCount = count;
                    }
                })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int)
                {
                    const int count =
                        field.value.entries != nullptr ? std::clamp(field.entryCount, 0, MAX_GRADIENT_COLORS) : 0;
                    kind.mGradient.resize(static_cast<size_t>(count));
                    for (int i = 0; i < count; ++i)
                    {
                        kind.mGradient[static_cast<size_t>(i)] = field.value.entries[i].value.color;
                    }
                }),
        ColorSetting<&Kind::mEndColor>("PCL1", Color(1.0f, 1.0f, 1.0f, 0.0f))
            .Shown("End Color", FieldType::Color)
            .WrittenAt(27)
            .Reads(ReadColorOrWhite<&Kind::mEndColor>),
        // Not a setting: once read, older pixel scales are converted and the particles start over.
        CustomSetting<Kind>(static_cast<int32_t>(kTypeIdentifier))
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int)
                {
                    if (io.archive->FindChildIDByType(kTagPSCM, io.entry) < 0)
                    {
                        kind.ConvertLegacyScale();
                    }
                    kind.mReseedRequested = true;
                }),
    };
    static const SettingTable<ParticleComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Particle Emitter",
                       "Emits a pool of particles drawn with one image, each born with a random place, velocity, spin, "
                       "scale and lifetime and coloured by a gradient over its life."),
        rows);
    return table;
}

void ParticleComponent::SetRestartingFlag(bool& flag, bool value)
{
    mReseedRequested = mReseedRequested || flag != value;
    flag = value;
}

void ParticleComponent::Init()
{
    ComponentKind::Init();
    mLiveCount = 0;
    mHighWaterCount = 0;
    mLastCount = -1;
    const uint32_t h = static_cast<uint32_t>(GetUniqueID()) * 0x9E3779B1u;
    const uint32_t t = static_cast<uint32_t>(TimeManager::Nanoseconds());
    mRandomState = h == t ? 0x9E3779B9u : (h ^ t);
    mReseedRequested = true;
    mDeathPositions.clear();
    mAdvanceSerial = 0;
    mConsumedSerial = 0;
    mPlayState = Playing;
    mLegacyScalePending = false;
}

void ParticleComponent::Shutdown()
{
    ComponentKind::Shutdown();
    // The instance block lives in the render context under this emitter's identifier.
    const Handle<RenderContext> context = RenderContextOf(GetPool());
    if (context.Valid())
    {
        context->DiscardMesh(GetUniqueID());
    }
}

/* Playback */

void ParticleComponent::Play()
{
    if ((mPlayState == Playing || mPlayState == Paused) && mLiveCount > 0)
    {
        mPlayState = Playing;
        return;
    }
    mPlayState = Playing;
    mReseedRequested = true;
}

void ParticleComponent::Pause()
{
    if (mPlayState == Playing)
    {
        mPlayState = Paused;
    }
}

void ParticleComponent::Stop()
{
    mPlayState = Stopped;
    mLiveCount = 0;
    mReseedRequested = true;
}

int32_t ParticleComponent::ClampMaxParticles(int32_t value)
{
    return std::clamp(value, 1, MAX_PARTICLES);
}

/* Random numbers */

uint32_t ParticleComponent::NextRandom()
{
    return NextXorshift32(mRandomState);
}

float ParticleComponent::NextFloat01()
{
    return static_cast<float>(NextRandom() & 0xFFFFFFu) * kUnitScale;
}

float ParticleComponent::Jitter(float range)
{
    return range * (2.0f * NextFloat01() - 1.0f);
}

/* Simulation */

void ParticleComponent::ResolveConstants(Vector2 position, EmitterConstants& c) const
{
    const int pool = GetPool();
    // Clamped as a double first: a value far outside the integers must not overflow the conversion.
    const double wanted = std::trunc(mActiveParticles.Get(pool) + 0.5);
    c.count = wanted >= static_cast<double>(mMaxParticles) ? mMaxParticles
              : wanted > 0.0                               ? static_cast<int32_t>(wanted)
                                                           : 0;
    c.positionX = position.x;
    c.positionY = position.y;
    c.spawnRangeX = Resolve(mSpawnRangeX, pool);
    c.spawnRangeY = Resolve(mSpawnRangeY, pool);
    c.velocityX = Resolve(mVelocityX, pool);
    c.velocityY = Resolve(mVelocityY, pool);
    c.velocityRangeX = Resolve(mVelocityRangeX, pool);
    c.velocityRangeY = Resolve(mVelocityRangeY, pool);
    c.forceX = Resolve(mForceX, pool);
    c.forceY = Resolve(mForceY, pool);
    c.drag = Resolve(mDrag, pool);
    c.rotation = Resolve(mRotation, pool) * kDegreesToRadians;
    c.rotationRange = Resolve(mRotationRange, pool) * kDegreesToRadians;
    c.spin = Resolve(mSpin, pool) * kDegreesToRadians;
    c.spinRange = Resolve(mSpinRange, pool) * kDegreesToRadians;
    c.scale = Resolve(mScale, pool);
    c.scaleRange = Resolve(mScaleRange, pool);
    c.scaleRate = Resolve(mScaleRate, pool);
    c.lifetime = Resolve(mLifetime, pool);
    c.lifetimeRange = Resolve(mLifetimeRange, pool);
    c.stops[0] = mStartColor;
    const int gradient = std::min<int>(static_cast<int>(mGradient.size()), MAX_GRADIENT_COLORS);
    for (int i = 0; i < gradient; ++i)
    {
        c.stops[1 + i] = mGradient[static_cast<size_t>(i)];
    }
    c.stops[1 + gradient] = mEndColor;
    c.stopCount = gradient + 2;
    c.linked.Clear();
}

void ParticleComponent::Spawn(Particle& p, const EmitterConstants& c, float x, float y)
{
    p.positionX = x;
    p.positionY = y;
    p.velocityX = c.velocityX + Jitter(c.velocityRangeX);
    p.velocityY = c.velocityY + Jitter(c.velocityRangeY);
    p.rotation = c.rotation + Jitter(c.rotationRange);
    p.spin = c.spin + Jitter(c.spinRange);
    p.scale = std::max(c.scale + Jitter(c.scaleRange), 0.01f);
    p.scaleRate = c.scaleRate;
    p.age = 0.0f;
    p.lifetime = std::max(c.lifetime + Jitter(c.lifetimeRange), 0.01f);
    p.inverseLifetime = 1.0f / p.lifetime;
}

void ParticleComponent::Reseed(const EmitterConstants& c)
{
    const bool linked = c.linked.Valid();
    const bool preWarm = mLoop && mPreWarm;
    const int32_t size = static_cast<int32_t>(mParticles.size());
    for (int32_t i = 0; i < size; ++i)
    {
        Particle& p = mParticles[static_cast<size_t>(i)];
        if (linked || i >= c.count)
        {
            p.age = 0.01f;
            p.lifetime = 0.01f;
            p.inverseLifetime = 100.0f;
            continue;
        }
        const float x = c.positionX + Jitter(c.spawnRangeX);
        const float y = c.positionY + Jitter(c.spawnRangeY);
        Spawn(p, c, x, y);
        if (preWarm)
        {
            const float t = p.lifetime * NextFloat01();
            p.positionX += p.velocityX * t + 0.5f * c.forceX * t * t;
            p.positionY += p.velocityY * t + 0.5f * c.forceY * t * t;
            p.velocityX += c.forceX * t;
            p.velocityY += c.forceY * t;
            p.rotation += p.spin * t;
            p.scale += p.scaleRate * t;
            p.age = t;
        }
    }
    mLiveCount = linked ? 0 : std::min(c.count, size);
    mHighWaterCount = mLiveCount;
    mReseedRequested = false;
}

bool ParticleComponent::AllocateParticles(const EmitterConstants& c)
{
    if (mLegacyScalePending)
    {
        ConvertLegacyScale();
    }
    if (static_cast<int32_t>(mParticles.size()) != mMaxParticles)
    {
        mParticles.assign(static_cast<size_t>(std::max(mMaxParticles, 0)), Particle{});
        mReseedRequested = true;
    }
    else if (!mReseedRequested)
    {
        return false;
    }
    if (mPlayState == Stopped)
    {
        mLiveCount = 0;
        mHighWaterCount = 0;
        return false;
    }
    Reseed(c);
    return true;
}

void ParticleComponent::Advance(float dt, const EmitterConstants& c, float* out)
{
    const int32_t size = static_cast<int32_t>(mParticles.size());
    const int32_t n = std::min(std::max(c.count, mHighWaterCount), size);
    const bool linked = c.linked.Valid();
    const bool stopped = mPlayState == Stopped;
    const bool loopBirths = !stopped && mLoop && !linked;
    // Copied: the source may be this very list's owner in a chain, and the list is emptied below.
    std::vector<Vector2> source;
    if (!stopped && linked && c.linked.Get() != this && c.linked->mAdvanceSerial != mConsumedSerial)
    {
        source = c.linked->mDeathPositions;
        mConsumedSerial = c.linked->mAdvanceSerial;
    }
    size_t taken = 0;
    mDeathPositions.clear();
    ++mAdvanceSerial;

    int32_t highWater = c.count;
    int32_t written = 0;
    const float keep = 1.0f - dt * c.drag;
    const int lastStop = std::max(c.stopCount, 2) - 1;
    // Held in locals: the records are floats, and every store to them could otherwise change what the
    // compiler must assume about the constants.
    const int32_t count = c.count;
    const float forceStepX = c.forceX * dt;
    const float forceStepY = c.forceY * dt;
    const bool dragged = c.drag > 0.0f;
    Particle* particles = mParticles.data();
    for (int32_t i = 0; i < n; ++i)
    {
        Particle& p = particles[i];
        const float old = p.age;
        p.age += dt;
        if (p.lifetime <= p.age)
        {
            if (old < p.lifetime)
            {
                mDeathPositions.push_back({p.positionX, p.positionY});
            }
            if (i < count && taken < source.size())
            {
                const Vector2 at = source[taken++];
                Spawn(p, c, at.x, at.y);
            }
            else if (loopBirths && i < count)
            {
                const float x = c.positionX + Jitter(c.spawnRangeX);
                const float y = c.positionY + Jitter(c.spawnRangeY);
                Spawn(p, c, x, y);
            }
            else
            {
                p.age = p.lifetime;
                continue;
            }
        }
        else
        {
            p.velocityX += forceStepX;
            p.velocityY += forceStepY;
            if (dragged)
            {
                p.velocityX *= keep;
                p.velocityY *= keep;
            }
            p.positionX += p.velocityX * dt;
            p.positionY += p.velocityY * dt;
            p.rotation += p.spin * dt;
            p.scale += p.scaleRate * dt;
        }
        highWater = std::max(highWater, i + 1);
        ++written;
        if (out != nullptr)
        {
            const float f = p.age * p.inverseLifetime * static_cast<float>(lastStop);
            const int k = std::clamp(static_cast<int>(f), 0, lastStop - 1);
            const float w = f - static_cast<float>(k);
            const Color& a = c.stops[k];
            const Color& b = c.stops[k + 1];
            out[0] = p.positionX;
            out[1] = p.positionY;
            out[2] = p.rotation;
            out[3] = p.scale;
            out[4] = a.r + w * (b.r - a.r);
            out[5] = a.g + w * (b.g - a.g);
            out[6] = a.b + w * (b.b - a.b);
            out[7] = a.a + w * (b.a - a.a);
            out += kFloatsPerInstance;
        }
    }
    mLiveCount = written;
    mHighWaterCount = highWater;
    mLastCount = c.count;
}

float ParticleComponent::GetNativeParticleWidth() const
{
    const ImageAsset* image = mImage.Get();
    if (image == nullptr)
    {
        const Handle<RenderContext> context = RenderContextOf(GetPool());
        if (context.Valid())
        {
            image = dynamic_cast<const ImageAsset*>(context->GetSoftDotTexture().Get());
        }
    }
    if (image == nullptr || image->GetLevels().empty())
    {
        return 0.0f;
    }
    return static_cast<float>(image->GetWidth());
}

void ParticleComponent::ConvertLegacyScale()
{
    const float width = GetNativeParticleWidth();
    if (width <= 0.0f)
    {
        // An image still on its way is measured once it has arrived (AllocateParticles asks again).
        mLegacyScalePending = mImage.Valid() && mImage->IsLoadPending();
        return;
    }
    mLegacyScalePending = false;
    const int pool = GetPool();
    for (ValueReference* reference : {&mScale, &mScaleRange, &mScaleRate})
    {
        if (reference->IsLiteral())
        {
            reference->Set(reference->Get(pool) / static_cast<double>(width), pool);
        }
    }
}
} // namespace Tvr
