#include "engine/components/ParticleComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/TimeManager.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObjectReference.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kTagPTEX = MakeTypeID("PTEX");
constexpr int32_t kTagPMAX = MakeTypeID("PMAX");
constexpr int32_t kTagPCNT = MakeTypeID("PCNT");
constexpr int32_t kTagPBLD = MakeTypeID("PBLD");
constexpr int32_t kTagPLOP = MakeTypeID("PLOP");
constexpr int32_t kTagPPRW = MakeTypeID("PPRW");
constexpr int32_t kTagPRWD = MakeTypeID("PRWD");
constexpr int32_t kTagPOVD = MakeTypeID("POVD");
constexpr int32_t kTagPDRV = MakeTypeID("PDRV");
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
constexpr int32_t kTagPCL0 = MakeTypeID("PCL0");
constexpr int32_t kTagPGCL = MakeTypeID("PGCL");
constexpr int32_t kTagPCL1 = MakeTypeID("PCL1");
constexpr int32_t kTagPGRD = MakeTypeID("PGRD");
constexpr int32_t kTagPTPI = MakeTypeID("PTPI");
// The older form's scales, in pixels.
constexpr int32_t kTagPSCL = MakeTypeID("PSCL");
constexpr int32_t kTagPSCS = MakeTypeID("PSCS");
constexpr int32_t kTagPSCR = MakeTypeID("PSCR");

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kUnitScale = 5.9604645e-8f; // 2^-24

const char* const kBlendingChoices[] = {"Alpha", "Additive"};

constexpr FieldInfo Plain(int32_t id, const char* label, FieldType type)
{
    return {id, label, type, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f};
}

const FieldInfo kFields[] = {
    Plain(kTagPTEX, "Image", FieldType::AssetReference),
    {kTagPMAX, "Max Particles", FieldType::Integer, nullptr, 0, 0, nullptr, 0, 0, 1.0f, 20000.0f, 1.0f},
    Plain(kTagPCNT, "Active Particles", FieldType::Integer),
    {kTagPBLD, "Blending", FieldType::StringList, kBlendingChoices, 2, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    Plain(kTagPLOP, "Loop", FieldType::Boolean),
    Plain(kTagPPRW, "Pre-warm", FieldType::Boolean),
    Plain(kTagPRWD, "Rewind When Disabled", FieldType::Boolean),
    Plain(kTagPOVD, "Reduce Overdraw", FieldType::Boolean),
    Plain(kTagPDRV, "Link Spawn to Emitter", FieldType::ObjectReference),
    Plain(MakeTypeID("PHR0"), "-", FieldType::HorizontalRule),
    Plain(kTagPLIF, "Lifetime", FieldType::Float),
    Plain(kTagPLFS, "Lifetime Range", FieldType::Float),
    Plain(kTagPPSX, "Spawn Range X", FieldType::Float),
    Plain(kTagPPSY, "Spawn Range Y", FieldType::Float),
    Plain(MakeTypeID("PHR1"), "-", FieldType::HorizontalRule),
    Plain(kTagPVLX, "Velocity X", FieldType::Float),
    Plain(kTagPVLY, "Velocity Y", FieldType::Float),
    Plain(kTagPVSX, "Velocity Range X", FieldType::Float),
    Plain(kTagPVSY, "Velocity Range Y", FieldType::Float),
    Plain(kTagPFRX, "Force X", FieldType::Float),
    Plain(kTagPFRY, "Force Y", FieldType::Float),
    {kTagPDRG, "Drag", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 10.0f, 0.01f},
    Plain(MakeTypeID("PHR2"), "-", FieldType::HorizontalRule),
    Plain(kTagPROT, "Rotation", FieldType::Float),
    Plain(kTagPRTS, "Rotation Range", FieldType::Float),
    Plain(kTagPRVL, "Spin", FieldType::Float),
    Plain(kTagPRVS, "Spin Range", FieldType::Float),
    Plain(MakeTypeID("PHR3"), "-", FieldType::HorizontalRule),
    Plain(kTagPSCM, "Scale", FieldType::Float),
    Plain(kTagPSSM, "Scale Range", FieldType::Float),
    Plain(kTagPSRM, "Scale Rate", FieldType::Float),
    Plain(MakeTypeID("PHR4"), "-", FieldType::HorizontalRule),
    Plain(kTagPCL0, "Start Color", FieldType::Color),
    {kTagPGCL, "Color", FieldType::Color, nullptr, 0, 0, nullptr, 0, ParticleComponent::MAX_GRADIENT_COLORS, 0.0f, 0.0f,
     0.0f},
    Plain(kTagPCL1, "End Color", FieldType::Color),
};
const StructDescription kDescription = {static_cast<int32_t>(ParticleComponent::kTypeIdentifier), "Particle Emitter",
                                        nullptr, 35, kFields};

const FieldInfo* InfoOf(int32_t id)
{
    const int index = GetFieldIndex(kDescription, id);
    return index >= 0 ? &kFields[index] : nullptr;
}

void AddColor(Archive& archive, int tag, int parent, const Color& color)
{
    const float value[4] = {color.r, color.g, color.b, color.a};
    archive.AddValue(tag, parent, value);
}

bool ReadColor(const Archive& archive, int index, Color& color)
{
    float value[4];
    if (!archive.ReadValue(index, value))
    {
        return false;
    }
    color = Color(value[0], value[1], value[2], value[3]);
    return true;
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

template <class Visit> void ParticleComponent::ForEachFloatReference(Visit visit)
{
    visit(kTagPPSX, mSpawnRangeX, 0.0);
    visit(kTagPPSY, mSpawnRangeY, 0.0);
    visit(kTagPVLX, mVelocityX, 0.0);
    visit(kTagPVLY, mVelocityY, 0.0);
    visit(kTagPVSX, mVelocityRangeX, 0.0);
    visit(kTagPVSY, mVelocityRangeY, 0.0);
    visit(kTagPFRX, mForceX, 0.0);
    visit(kTagPFRY, mForceY, 0.0);
    visit(kTagPDRG, mDrag, 0.0);
    visit(kTagPROT, mRotation, 0.0);
    visit(kTagPRTS, mRotationRange, 0.0);
    visit(kTagPRVL, mSpin, 0.0);
    visit(kTagPRVS, mSpinRange, 0.0);
    visit(kTagPSCM, mScale, 0.5);
    visit(kTagPSSM, mScaleRange, 0.0);
    visit(kTagPSRM, mScaleRate, 0.0);
    visit(kTagPLIF, mLifetime, 2.0);
    visit(kTagPLFS, mLifetimeRange, 0.0);
}

ParticleComponent::ParticleComponent() : mFields(kDescription) {}

void ParticleComponent::Init()
{
    mFields.Make();
    mMaxParticles = 128;
    mActiveParticles = ValueReference(0.0);
    mActiveParticles.Set(128.0, GetPool());
    mLiveCount = 0;
    mHighWaterCount = 0;
    mLastCount = -1;
    const uint32_t h = static_cast<uint32_t>(GetUniqueID()) * 0x9E3779B1u;
    const uint32_t t = static_cast<uint32_t>(TimeManager::Nanoseconds());
    mRandomState = h == t ? 0x9E3779B9u : (h ^ t);
    mReseedRequested = true;
    mSpawnRangeX = ValueReference(0.0);
    mSpawnRangeY = ValueReference(0.0);
    mVelocityX = ValueReference(0.0);
    mVelocityY = ValueReference(120.0);
    mVelocityRangeX = ValueReference(40.0);
    mVelocityRangeY = ValueReference(40.0);
    mForceX = ValueReference(0.0);
    mForceY = ValueReference(-160.0);
    mDrag = ValueReference(0.0);
    mRotation = ValueReference(0.0);
    mRotationRange = ValueReference(0.0);
    mSpin = ValueReference(0.0);
    mSpinRange = ValueReference(0.0);
    mScale = ValueReference(0.5);
    mScaleRange = ValueReference(0.125);
    mScaleRate = ValueReference(0.0);
    mLifetime = ValueReference(2.0);
    mLifetimeRange = ValueReference(0.5);
    mStartColor = Color::WHITE;
    mEndColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    mGradient.clear();
    mBlending = 1;
    mLoop = true;
    mPreWarm = true;
    mRewindWhenDisabled = false;
    mReduceOverdraw = false;
    mLinkSpawnToEmitter = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mDeathPositions.clear();
    mAdvanceSerial = 0;
    mConsumedSerial = 0;
    mPlayState = Playing;
    mLegacyScalePending = false;
}

void ParticleComponent::Shutdown()
{
    mFields.Free();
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
    uint32_t x = mRandomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    mRandomState = x;
    return x;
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

/* Reflection */

FieldInstance* ParticleComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (fields == nullptr)
    {
        return nullptr;
    }
    mFields.Find(fields, kTagPTEX)->value.text =
        mImage.Valid() && mImage->GetPath()[0] != '\0' ? mImage->GetPath() : "";
    mFields.Find(fields, kTagPMAX)->value.integer = mMaxParticles;
    mActiveParticles.InitFieldInstance(mFields.Find(fields, kTagPCNT), InfoOf(kTagPCNT));
    mFields.Find(fields, kTagPBLD)->value.integer = mBlending == 2 ? 1 : 0;
    mFields.Find(fields, kTagPLOP)->value.boolean = mLoop;
    mFields.Find(fields, kTagPPRW)->value.boolean = mPreWarm;
    mFields.Find(fields, kTagPRWD)->value.boolean = mRewindWhenDisabled;
    mFields.Find(fields, kTagPOVD)->value.boolean = mReduceOverdraw;
    mFields.Find(fields, kTagPDRV)->value.objectID = GetObjectIDFromReference(mLinkSpawnToEmitter, GetPool());
    ForEachFloatReference([&](int32_t tag, ValueReference& reference, double)
                          { reference.InitFieldInstance(mFields.Find(fields, tag), InfoOf(tag)); });
    mFields.Find(fields, kTagPCL0)->value.color = mStartColor;
    mFields.Find(fields, kTagPCL1)->value.color = mEndColor;
    FieldInstance* gradient = mFields.Find(fields, kTagPGCL);
    if (gradient->value.entries != nullptr)
    {
        const int count = std::min(static_cast<int>(mGradient.size()), gradient->entryCapacity);
        for (int i = 0; i < count; ++i)
        {
            gradient->value.entries[i].value.color = mGradient[static_cast<size_t>(i)];
        }
        gradient->entryCount = count;
    }
    return mFields.Give(duplicate);
}

void ParticleComponent::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !mFields.Accepts(fields))
    {
        return;
    }
    const int pool = GetPool();
    const char* path = mFields.Find(fields, kTagPTEX)->value.text;
    if (path != nullptr && path[0] != '\0')
    {
        const Handle<ImageAsset> image = LoadImageAsset(path, true, pool);
        if (image.Valid())
        {
            mImage = image;
        }
    }
    const int32_t oldMax = mMaxParticles;
    mMaxParticles = ClampMaxParticles(mFields.Find(fields, kTagPMAX)->value.integer);
    mActiveParticles.UpdateByFieldInstance(mFields.Find(fields, kTagPCNT), InfoOf(kTagPCNT), pool);
    if (mMaxParticles != oldMax && mActiveParticles.IsLiteral() &&
        static_cast<int64_t>(mActiveParticles.GetLiteral() + 0.5) == oldMax)
    {
        // An emitter that used all its particles keeps doing so.
        mActiveParticles.Set(static_cast<double>(mMaxParticles), pool);
    }
    mBlending = mFields.Find(fields, kTagPBLD)->value.integer == 1 ? 2 : 1;
    const bool oldLoop = mLoop;
    const bool oldPreWarm = mPreWarm;
    mLoop = mFields.Find(fields, kTagPLOP)->value.boolean;
    mPreWarm = mFields.Find(fields, kTagPPRW)->value.boolean;
    mRewindWhenDisabled = mFields.Find(fields, kTagPRWD)->value.boolean;
    mReduceOverdraw = mFields.Find(fields, kTagPOVD)->value.boolean;
    SetGameObjectReferenceFromObjectID(mLinkSpawnToEmitter, mFields.Find(fields, kTagPDRV)->value.objectID);
    ForEachFloatReference([&](int32_t tag, ValueReference& reference, double)
                          { reference.UpdateByFieldInstance(mFields.Find(fields, tag), InfoOf(tag), pool); });
    mStartColor = mFields.Find(fields, kTagPCL0)->value.color;
    mEndColor = mFields.Find(fields, kTagPCL1)->value.color;
    const FieldInstance* gradient = mFields.Find(fields, kTagPGCL);
    const int count = gradient->value.entries != nullptr ? std::clamp(gradient->entryCount, 0, MAX_GRADIENT_COLORS) : 0;
    mGradient.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        mGradient[static_cast<size_t>(i)] = gradient->value.entries[i].value.color;
    }
    if (mLoop != oldLoop || mPreWarm != oldPreWarm)
    {
        mReseedRequested = true;
    }
}

const StructDescription* ParticleComponent::Describe()
{
    return &kDescription;
}

/* Archive */

int ParticleComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return entry;
    }
    Archive& a = *archive.Get();
    a.AddValue(kTagPMAX, entry, mMaxParticles);
    AddComponentReference(a, kTagPCNT, entry, mActiveParticles);
    a.AddValue(kTagPBLD, entry, mBlending);
    a.AddValue(kTagPLOP, entry, static_cast<uint8_t>(mLoop ? 1 : 0));
    a.AddValue(kTagPPRW, entry, static_cast<uint8_t>(mPreWarm ? 1 : 0));
    a.AddValue(kTagPRWD, entry, static_cast<uint8_t>(mRewindWhenDisabled ? 1 : 0));
    a.AddValue(kTagPOVD, entry, static_cast<uint8_t>(mReduceOverdraw ? 1 : 0));
    AddReferenceValue(a, kTagPDRV, entry, mLinkSpawnToEmitter);
    const_cast<ParticleComponent*>(this)->ForEachFloatReference([&](int32_t tag, ValueReference& reference, double)
                                                                { AddComponentReference(a, tag, entry, reference); });
    AddColor(a, kTagPCL0, entry, mStartColor);
    AddColor(a, kTagPCL1, entry, mEndColor);
    const int gradient = a.AddValue(kTagPGRD, entry, uint8_t{0});
    for (const Color& color : mGradient)
    {
        AddColor(a, kTagPGCL, gradient, color);
    }
    const bool named = mImage.Valid() && mImage->GetPath()[0] != '\0';
    AddComponentText(a, kTagPTPI, entry, named ? mImage->GetPath() : "none");
    return entry;
}

void ParticleComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    int32_t max = 128;
    ReadComponentChild(a, entry, kTagPMAX, max);
    mMaxParticles = ClampMaxParticles(max);
    ReadComponentReference(a, entry, kTagPCNT, mActiveParticles, pool, 128.0);
    int32_t blending = 1;
    ReadComponentChild(a, entry, kTagPBLD, blending);
    mBlending = blending;
    mLoop = true;
    ReadComponentFlag(a, entry, kTagPLOP, mLoop);
    mPreWarm = true;
    ReadComponentFlag(a, entry, kTagPPRW, mPreWarm);
    mRewindWhenDisabled = ReadComponentBit(a, entry, kTagPRWD);
    mReduceOverdraw = ReadComponentBit(a, entry, kTagPOVD);
    ReadReferenceValue(a, entry, kTagPDRV, mLinkSpawnToEmitter);

    const bool currentScale = FindComponentChild(a, entry, kTagPSCM) >= 0;
    ForEachFloatReference(
        [&](int32_t tag, ValueReference& reference, double missing)
        {
            if (currentScale || (tag != kTagPSCM && tag != kTagPSSM && tag != kTagPSRM))
            {
                // Every value but the scales reads as 0 when missing, the lifetime as 2, the scale as 0.5.
                const double fallback = tag == kTagPLIF || tag == kTagPSCM ? missing : 0.0;
                ReadComponentReference(a, entry, tag, reference, pool, fallback);
            }
        });
    if (!currentScale)
    {
        ReadComponentReference(a, entry, kTagPSCL, mScale, pool, 16.0);
        ReadComponentReference(a, entry, kTagPSCS, mScaleRange, pool, 0.0);
        ReadComponentReference(a, entry, kTagPSCR, mScaleRate, pool, 0.0);
    }
    mStartColor = Color::WHITE;
    ReadColor(a, FindComponentChild(a, entry, kTagPCL0), mStartColor);
    mEndColor = Color::WHITE;
    ReadColor(a, FindComponentChild(a, entry, kTagPCL1), mEndColor);

    mGradient.clear();
    const int gradient = FindComponentChild(a, entry, kTagPGRD);
    if (gradient >= 0)
    {
        const int children = a.GetChildCount(gradient);
        for (int n = 0; n < children && static_cast<int>(mGradient.size()) < MAX_GRADIENT_COLORS; ++n)
        {
            Color color;
            // A child too short for a colour is passed over rather than read past its end.
            if (ReadColor(a, a.GetChildID(gradient, n), color))
            {
                mGradient.push_back(color);
            }
        }
    }
    std::string path;
    if (ReadComponentText(a, entry, kTagPTPI, path) && path != "none")
    {
        mImage = LoadImageAsset(path.c_str(), false, pool);
    }
    if (!currentScale)
    {
        ConvertLegacyScale();
    }
    mReseedRequested = true;
}
} // namespace Tvr
