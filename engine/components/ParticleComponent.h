#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class GameObjectReference;
class ImageAsset;

// A fixed pool of particles drawn with one image. Each particle is born at a random place around the
// emitter with a random velocity, rotation, spin, scale and lifetime, moves under a constant force and a
// drag, and takes its colour from a gradient over its life. A looping emitter gives a dead particle a new
// life at once; an emitter linked to another gives its particles new lives where the other's die. The
// emitter owns its random generator (xorshift, 32 bits), so the same seed and the same calls give the same
// particles. The particle processor drives it once a frame.
class ParticleComponent : public ComponentKind<ParticleComponent, MakeTypeID("PART")>
{
public:
    static constexpr int32_t MAX_PARTICLES = 20000;
    static constexpr int32_t MAX_GRADIENT_COLORS = 8;
    static constexpr int32_t kMaxColorStops = MAX_GRADIENT_COLORS + 2;
    // Floats of one instance record: position x, y, rotation, scale, colour r, g, b, a.
    static constexpr int kFloatsPerInstance = 8;

    enum PlayState : int32_t
    {
        Stopped = 0,
        Playing = 1,
        Paused = 2,
    };

    struct Particle
    {
        float positionX;
        float positionY;
        float velocityX;
        float velocityY;
        // Radians.
        float rotation;
        float scale;
        float age;
        float lifetime;
        float inverseLifetime;
        // Radians per second.
        float spin;
        float scaleRate;
    };

    // The settings of one frame, resolved from the value references.
    struct EmitterConstants
    {
        int32_t count = 0;
        float positionX = 0.0f;
        float positionY = 0.0f;
        float spawnRangeX = 0.0f;
        float spawnRangeY = 0.0f;
        float velocityX = 0.0f;
        float velocityY = 0.0f;
        float velocityRangeX = 0.0f;
        float velocityRangeY = 0.0f;
        float forceX = 0.0f;
        float forceY = 0.0f;
        float drag = 0.0f;
        float rotation = 0.0f;
        float rotationRange = 0.0f;
        float spin = 0.0f;
        float spinRange = 0.0f;
        float scale = 0.0f;
        float scaleRange = 0.0f;
        float scaleRate = 0.0f;
        float lifetime = 0.0f;
        float lifetimeRange = 0.0f;
        Color stops[kMaxColorStops];
        int32_t stopCount = 2;
        Handle<ParticleComponent> linked;
    };

    static const SettingTable<ParticleComponent>& Settings();
    void Init() override;
    void Shutdown() override;

    /* Playback */
    void Play();
    void Pause();
    void Stop();
    void Rewind() { mReseedRequested = true; }
    static int32_t ClampMaxParticles(int32_t value);

    /* Simulation */
    void ResolveConstants(Vector2 position, EmitterConstants& constants) const;
    // True when it re-seeded.
    bool AllocateParticles(const EmitterConstants& constants);
    bool ActiveCountChanged(const EmitterConstants& constants) const { return constants.count != mLastCount; }
    // Steps every particle and, when out is not null, writes one instance record per live particle.
    void Advance(float seconds, const EmitterConstants& constants, float* out);
    void Spawn(Particle& particle, const EmitterConstants& constants, float x, float y);
    void Reseed(const EmitterConstants& constants);
    float NextFloat01();
    float Jitter(float range);
    float GetNativeParticleWidth() const;
    // Older scenes gave scales in pixels; the current unit is the image's width.
    void ConvertLegacyScale();

    /* State */
    int32_t GetPlayState() const { return mPlayState; }
    int32_t GetLiveCount() const { return mLiveCount; }
    int32_t GetHighWaterCount() const { return mHighWaterCount; }
    int32_t GetLastCount() const { return mLastCount; }
    bool GetReseedRequested() const { return mReseedRequested; }
    const std::vector<Particle>& GetParticles() const { return mParticles; }
    const std::vector<Vector2>& GetDeathPositions() const { return mDeathPositions; }
    uint32_t GetAdvanceSerial() const { return mAdvanceSerial; }
    uint32_t GetConsumedSerial() const { return mConsumedSerial; }
    uint32_t GetRandomState() const { return mRandomState; }
    // A zero state would stay zero for ever: it is refused.
    void SetRandomState(uint32_t state)
    {
        if (state != 0)
        {
            mRandomState = state;
        }
    }

    /* Settings */
    const Handle<ImageAsset>& GetImage() const { return mImage; }
    void SetImage(const Handle<ImageAsset>& image) { mImage = image; }
    int32_t GetMaxParticles() const { return mMaxParticles; }
    void SetMaxParticles(int32_t value) { mMaxParticles = ClampMaxParticles(value); }
    int32_t GetBlending() const { return mBlending; }
    void SetBlending(int32_t blending) { mBlending = blending == 2 ? 2 : 1; }
    bool GetLoop() const { return mLoop; }
    void SetLoop(bool loop) { mLoop = loop; }
    bool GetPreWarm() const { return mPreWarm; }
    void SetPreWarm(bool preWarm) { mPreWarm = preWarm; }
    bool GetRewindWhenDisabled() const { return mRewindWhenDisabled; }
    void SetRewindWhenDisabled(bool rewind) { mRewindWhenDisabled = rewind; }
    bool GetReduceOverdraw() const { return mReduceOverdraw; }
    void SetReduceOverdraw(bool reduce) { mReduceOverdraw = reduce; }
    const Handle<GameObjectReference>& GetLinkReference() const { return mLinkSpawnToEmitter; }
    ValueReference& GetActiveParticles() { return mActiveParticles; }
    ValueReference& GetSpawnRangeX() { return mSpawnRangeX; }
    ValueReference& GetSpawnRangeY() { return mSpawnRangeY; }
    ValueReference& GetVelocityX() { return mVelocityX; }
    ValueReference& GetVelocityY() { return mVelocityY; }
    ValueReference& GetVelocityRangeX() { return mVelocityRangeX; }
    ValueReference& GetVelocityRangeY() { return mVelocityRangeY; }
    ValueReference& GetForceX() { return mForceX; }
    ValueReference& GetForceY() { return mForceY; }
    ValueReference& GetDrag() { return mDrag; }
    ValueReference& GetRotation() { return mRotation; }
    ValueReference& GetRotationRange() { return mRotationRange; }
    ValueReference& GetSpin() { return mSpin; }
    ValueReference& GetSpinRange() { return mSpinRange; }
    ValueReference& GetScale() { return mScale; }
    ValueReference& GetScaleRange() { return mScaleRange; }
    ValueReference& GetScaleRate() { return mScaleRate; }
    ValueReference& GetLifetime() { return mLifetime; }
    ValueReference& GetLifetimeRange() { return mLifetimeRange; }
    const Color& GetStartColor() const { return mStartColor; }
    void SetStartColor(const Color& color) { mStartColor = color; }
    const Color& GetEndColor() const { return mEndColor; }
    void SetEndColor(const Color& color) { mEndColor = color; }
    const std::vector<Color>& GetGradient() const { return mGradient; }
    void SetGradient(const std::vector<Color>& gradient) { mGradient = gradient; }

private:
    // Sets a flag whose change starts the particles over.
    void SetRestartingFlag(bool& flag, bool value);

    uint32_t NextRandom();

    Handle<ImageAsset> mImage;
    std::vector<Particle> mParticles;
    int32_t mMaxParticles = 0;
    ValueReference mActiveParticles;
    int32_t mLiveCount = 0;
    uint32_t mRandomState = 0;
    bool mReseedRequested = false;
    ValueReference mSpawnRangeX;
    ValueReference mSpawnRangeY;
    ValueReference mVelocityX;
    ValueReference mVelocityY;
    ValueReference mVelocityRangeX;
    ValueReference mVelocityRangeY;
    ValueReference mForceX;
    ValueReference mForceY;
    ValueReference mDrag;
    ValueReference mRotation;
    ValueReference mRotationRange;
    ValueReference mSpin;
    ValueReference mSpinRange;
    ValueReference mScale;
    ValueReference mScaleRange;
    ValueReference mScaleRate;
    ValueReference mLifetime;
    ValueReference mLifetimeRange;
    Color mStartColor = Color::WHITE;
    Color mEndColor = Color::WHITE;
    std::vector<Color> mGradient;
    int32_t mBlending = 1;
    bool mLoop = false;
    bool mPreWarm = false;
    bool mRewindWhenDisabled = false;
    bool mReduceOverdraw = false;
    Handle<GameObjectReference> mLinkSpawnToEmitter;
    std::vector<Vector2> mDeathPositions;
    uint32_t mAdvanceSerial = 0;
    uint32_t mConsumedSerial = 0;
    int32_t mPlayState = Stopped;
    int32_t mHighWaterCount = 0;
    int32_t mLastCount = -1;
    // An older archive's pixel scales wait here for an image that was still loading when they were read.
    bool mLegacyScalePending = false;
};

static_assert(sizeof(ParticleComponent::Particle) == 44, "eleven floats");
} // namespace Tvr
