// Particle simulation and flipbook playback, each beside a baseline doing the same work in plain code.
//   ParticleAdvance: one frame (1/60 s) of a looping 20,000-particle emitter with drag and a three-stop
//     colour gradient, steady state, writing one 32-byte instance record per particle. The baseline is a
//     plain loop over the same particles with the same births (the same xorshift draws in the same order),
//     so both write the same records.
//   FlipbookPlayback: a 1024 x 1024 flipbook at 30 frames per second, one frame change per iteration:
//     the component decodes the frame onto its image and the render context sends the changed image to
//     the host. The baseline applies the same run-length stream to a plain buffer and copies it to the
//     same host buffer.
#include "engine/app/HostCallbacks.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/RunLength.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/render/RenderContext.h"
#include "engine/setup/ImageRenderAccess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using Tvr::Handle;
using Tvr::ParticleComponent;

constexpr int kParticles = 20000;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kSide = 1024;
constexpr int kFrames = 30;

// The pool is created on the first call and shared by every object that the benchmarks in this
// file create.
int BenchPool()
{
    static const int sPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    return sPool;
}

// Samples every 97th float instead of all of them. As 97 is one more than a multiple of 8,
// successive samples step through the fields of a record: float 0 is field 0 of record 0, float 97
// is field 1 of record 12. Raw bits are hashed, so even a difference in the last bit of a sampled
// float shows. The sum stays below 1000000007 and therefore survives the conversion to double
// exactly.
uint64_t RecordChecksum(const std::vector<float>& records, int count)
{
    // Starting from the count makes two runs with different numbers of live particles disagree as
    // well.
    uint64_t sum = static_cast<uint64_t>(count);
    for (size_t i = 0; i < static_cast<size_t>(count) * 8; i += 97)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &records[i], 4);
        sum = (sum * 131 + bits) % 1000000007u;
    }
    return sum;
}

// The fixed random state gives each emitter made here the same starting point, which is what lets
// the two sides be compared and a fresh emitter repeat an earlier one.
Handle<ParticleComponent> MakeEmitter()
{
    Handle<ParticleComponent> emitter(Tvr::ObjectTracker::CreateObject<ParticleComponent>(BenchPool()));
    emitter->SetRandomState(0xC0FFEEu);
    emitter->SetMaxParticles(kParticles);
    emitter->GetActiveParticles() = Tvr::ValueReference(kParticles);
    emitter->GetSpawnRangeX() = Tvr::ValueReference(50.0);
    emitter->GetDrag() = Tvr::ValueReference(0.5);
    emitter->GetSpin() = Tvr::ValueReference(45.0);
    emitter->SetGradient({Tvr::Color(1.0f, 0.5f, 0.0f, 1.0f)});
    ParticleComponent::EmitterConstants constants;
    // AllocateParticles takes the resolved constants, so they have to be filled in first.
    emitter->ResolveConstants({0.0f, 0.0f}, constants);
    emitter->AllocateParticles(constants);
    return emitter;
}

// The checksum comes from a fixed number of frames from a fresh start, so it does not depend on how many
// iterations a repetition ran.
constexpr int kCheckedFrames = 90;

struct TavrelEmitter
{
    Handle<ParticleComponent> emitter = MakeEmitter();
    std::vector<float> records = std::vector<float>(static_cast<size_t>(kParticles) * 8);
    ParticleComponent::EmitterConstants constants;

    // Resolving the constants and allocating are part of the timed frame here. The order matters,
    // as both later calls read the constants resolved by the first.
    void Frame()
    {
        emitter->ResolveConstants({0.0f, 0.0f}, constants);
        emitter->AllocateParticles(constants);
        emitter->Advance(kStep, constants, records.data());
    }
    uint64_t Checksum() const { return RecordChecksum(records, emitter->GetLiveCount()); }
};

void ParticleTavrel(benchmark::State& state)
{
    TavrelEmitter timed;
    for (auto _ : state)
    {
        timed.Frame();
        benchmark::DoNotOptimize(timed.records.data());
    }
    // A second emitter, because the timed one has advanced by an unknown number of frames.
    TavrelEmitter checked;
    for (int i = 0; i < kCheckedFrames; ++i)
    {
        checked.Frame();
    }
    state.counters["checksum"] = double(checked.Checksum());
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// The same frame by hand: the emitter's particles and random state, stepped in a plain loop.
struct PlainRandom
{
    // Must not be zero when drawing starts: the shifts and xors would then yield zero forever.
    // PlainEmitter replaces its initial 0 in the constructor, before any draw.
    uint32_t x;
    // Advances the state and returns a value from 0 up to but not including 1. The low 24 bits fit
    // a float exactly and are scaled by 1/16777216, so the largest result is 16777215/16777216.
    float Unit()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return static_cast<float>(x & 0xFFFFFFu) * 5.9604645e-8f;
    }
    // Spreads a draw over -r to r: with r = 50, a draw of 0.25 gives -25. A range of zero still
    // uses up a draw, which keeps the random sequence in step.
    float Jitter(float r) { return r * (2.0f * Unit() - 1.0f); }
};

// The source emitter only supplies the starting state and is never advanced. The particles are
// copied into a pool of its own and stepped there.
struct PlainEmitter
{
    Handle<ParticleComponent> source = MakeEmitter();
    ParticleComponent::EmitterConstants c;
    std::vector<ParticleComponent::Particle> pool;
    PlainRandom random{0};
    std::vector<float> records = std::vector<float>(static_cast<size_t>(kParticles) * 8);

    PlainEmitter()
    {
        source->ResolveConstants({0.0f, 0.0f}, c);
        pool = source->GetParticles();
        random.x = source->GetRandomState();
    }

    void Frame()
    {
        // The colour lookup needs at least two stops: with fewer, last - 1 would be negative and
        // the clamp below would get an upper bound under its lower one.
        const int last = c.stopCount - 1;
        // Share of the velocity left after one step of drag: with a drag of 0.5 it is 1 - 0.5/60,
        // about 0.9917.
        const float keep = 1.0f - kStep * c.drag;
        float* out = records.data();
        for (ParticleComponent::Particle& p : pool)
        {
            p.age += kStep;
            // A particle whose age exactly reaches its lifetime is reborn too. It is not moved in
            // that frame and is written out at its spawn position with age zero.
            if (p.lifetime <= p.age)
            {
                // A birth takes eight draws in this order: position x and y, velocity x and y,
                // rotation, spin, scale, lifetime. Swapping, adding or dropping one changes every
                // value drawn after it and with that the checksum.
                p.positionX = c.positionX + random.Jitter(c.spawnRangeX);
                p.positionY = c.positionY + random.Jitter(c.spawnRangeY);
                p.velocityX = c.velocityX + random.Jitter(c.velocityRangeX);
                p.velocityY = c.velocityY + random.Jitter(c.velocityRangeY);
                p.rotation = c.rotation + random.Jitter(c.rotationRange);
                p.spin = c.spin + random.Jitter(c.spinRange);
                p.scale = std::max(c.scale + random.Jitter(c.scaleRange), 0.01f);
                p.scaleRate = c.scaleRate;
                p.age = 0.0f;
                // The lower bound keeps the division below finite: the inverse is at most about
                // 100.
                p.lifetime = std::max(c.lifetime + random.Jitter(c.lifetimeRange), 0.01f);
                p.inverseLifetime = 1.0f / p.lifetime;
            }
            else
            {
                // Force is added before drag is applied, and the position then uses the new
                // velocity. Without force, a velocity of 60 drops to 59.5 and moves the particle
                // by about 0.99. Another order gives other floats.
                p.velocityX = (p.velocityX + c.forceX * kStep) * keep;
                p.velocityY = (p.velocityY + c.forceY * kStep) * keep;
                p.positionX += p.velocityX * kStep;
                p.positionY += p.velocityY * kStep;
                p.rotation += p.spin * kStep;
                p.scale += p.scaleRate * kStep;
            }
            // Position along the gradient, counted in stops. With three stops last is 2, so a
            // particle at 75% of its life gets f = 1.5, k = 1 and w = 0.5, halfway between stops 1
            // and 2. The clamp keeps k + 1 a valid stop even if rounding lifts f to last.
            const float f = p.age * p.inverseLifetime * static_cast<float>(last);
            const int k = std::clamp(static_cast<int>(f), 0, last - 1);
            const float w = f - static_cast<float>(k);
            const Tvr::Color& a = c.stops[k];
            const Tvr::Color& b = c.stops[k + 1];
            out[0] = p.positionX;
            out[1] = p.positionY;
            out[2] = p.rotation;
            out[3] = p.scale;
            out[4] = a.r + w * (b.r - a.r);
            out[5] = a.g + w * (b.g - a.g);
            out[6] = a.b + w * (b.b - a.b);
            out[7] = a.a + w * (b.a - a.a);
            out += 8;
        }
    }
    // The loop writes a record for each pool entry, so the full count is used. It matches the
    // other side when that emitter has all 20,000 particles live.
    uint64_t Checksum() const { return RecordChecksum(records, kParticles); }
};

void ParticleBaseline(benchmark::State& state)
{
    PlainEmitter timed;
    for (auto _ : state)
    {
        timed.Frame();
        benchmark::DoNotOptimize(timed.records.data());
    }
    PlainEmitter checked;
    for (int i = 0; i < kCheckedFrames; ++i)
    {
        checked.Frame();
    }
    state.counters["checksum"] = double(checked.Checksum());
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// [SECTION] Flipbook

std::vector<uint8_t> gHost(static_cast<size_t>(kSide) * kSide * 4);

// Takes the place of the host's texture upload: the pixels land in gHost, and 1 serves as the
// handle for whatever is uploaded. The image must fit in gHost, which holds 1024 x 1024 pixels of
// 4 bytes.
int CountUpload(int, const unsigned char* pixels, int width, int height, int bytesPerPixel, bool)
{
    if (pixels != nullptr)
    {
        std::memcpy(gHost.data(), pixels, static_cast<size_t>(width) * height * bytesPerPixel);
    }
    return 1;
}

// Overwrites the whole image from the start of gHost. Unlike the upload, it needs pixels that are
// not null.
void CountUpdate(int, int, int, const unsigned char* pixels, int width, int height, int bytesPerPixel, bool)
{
    std::memcpy(gHost.data(), pixels, static_cast<size_t>(width) * height * bytesPerPixel);
}

// A row is 4,096 bytes, so a step of 4,099 moves one row down and three bytes along. That takes
// one byte from each of the 1,024 rows and cycles through the four channels.
uint64_t HostChecksum()
{
    uint64_t sum = gHost.size();
    for (size_t i = 0; i < gHost.size(); i += 4099)
    {
        sum = (sum * 131 + gHost[i]) % 1000000007u;
    }
    return sum;
}

// Frame k: a diagonal gradient with a band of 64 rows that moves down by 32 rows a frame, coded against
// the frame before as the editor's builder codes it.
const std::vector<Tvr::FlipbookAsset::RLEFrame>& Frames()
{
    // Built once, on first use, and shared by both flipbook benchmarks, so callers must neither
    // change nor free these streams.
    static const std::vector<Tvr::FlipbookAsset::RLEFrame> sFrames = []
    {
        std::vector<Tvr::FlipbookAsset::RLEFrame> frames;
        std::vector<uint8_t> previous;
        for (int k = 0; k < kFrames; ++k)
        {
            std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
            for (int y = 0; y < kSide; ++y)
            {
                // The band stays inside the image: frame 0 covers rows 0 to 63, and frame 29
                // covers rows 928 to 991.
                const bool band = y >= k * 32 && y < k * 32 + 64;
                for (int x = 0; x < kSide; ++x)
                {
                    uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
                    p[0] = static_cast<uint8_t>(x + y);
                    p[1] = band ? static_cast<uint8_t>(255 - x) : static_cast<uint8_t>(y);
                    p[2] = band ? 255 : 0;
                    p[3] = 255;
                }
            }
            unsigned char* stream = nullptr;
            unsigned long length = 0;
            // Frame 0 has no predecessor and is coded with a null one. Each later stream only
            // makes sense on top of the frame before it, so decoding has to go through the frames
            // in order.
            Tvr::EncodeRLE(pixels.data(), kSide, kSide, 0.0f, &stream, length,
                           previous.empty() ? nullptr : previous.data());
            frames.push_back({stream, length});
            previous = std::move(pixels);
        }
        return frames;
    }();
    return sFrames;
}

// Hands the asset copies of the streams, so the shared ones in Frames() do not depend on what the
// asset does with its buffers.
Handle<Tvr::FlipbookAsset> MakeFlipbook()
{
    std::vector<Tvr::FlipbookAsset::RLEFrame> frames;
    uint64_t coded = 0;
    for (const Tvr::FlipbookAsset::RLEFrame& frame : Frames())
    {
        auto* copy = new unsigned char[frame.size];
        std::memcpy(copy, frame.data, frame.size);
        frames.push_back({copy, frame.size});
        coded += frame.size;
    }
    Handle<Tvr::FlipbookAsset> flipbook(Tvr::ObjectTracker::CreateObject<Tvr::FlipbookAsset>(BenchPool()));
    std::vector<Handle<Tvr::StringObject>> paths;
    flipbook->ManualSetup(frames, paths, 0.0f, false, coded, 0.0f, kSide, kSide, 4);
    // 30 frames at this rate make a loop of one second.
    flipbook->SetFramesPerSecond(30.0f);
    flipbook->SetLoop(true);
    return flipbook;
}

void FlipbookTavrel(benchmark::State& state)
{
    Tvr::InstallImageRenderAccess();
    // The callbacks are set before the context is first asked for a texture, so the first upload
    // already reaches gHost.
    Tvr::RenderContext::SetUploadCallback(&CountUpload);
    Tvr::RenderContext::SetUpdateCallback(&CountUpdate);
    Handle<Tvr::RenderContext> context(Tvr::ObjectTracker::CreateObject<Tvr::RenderContext>(BenchPool()));
    Handle<Tvr::FlipbookComponent> component(Tvr::ObjectTracker::CreateObject<Tvr::FlipbookComponent>(BenchPool()));
    component->SetAsset(MakeFlipbook());
    component->Play(0.0f);
    // The first frame is rendered and sent before timing starts, leaving one frame change per
    // iteration to be measured.
    component->RenderFrame(0.0f);
    context->GetTextureHandle(component->GetOutputImage());
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        // Just past the frame's time, so each call moves exactly one frame.
        component->RenderFrame(static_cast<float>(frame) / 30.0f + 0.001f);
        context->GetTextureHandle(component->GetOutputImage());
    }
    // The host buffer after a fixed number of frames from the start.
    component->Play(0.0f);
    // 90 frames are three whole loops, so the last call, at 3.001 s, shows frame 0 again. The
    // baseline ends on the same frame, as 90 % 30 is 0.
    for (int k = 1; k <= kCheckedFrames; ++k)
    {
        component->RenderFrame(static_cast<float>(k) / 30.0f + 0.001f);
        context->GetTextureHandle(component->GetOutputImage());
    }
    state.counters["checksum"] = double(HostChecksum());
    // The context is reset while the host callbacks are still set; they are cleared afterwards.
    context->Reset();
    Tvr::HostCallbacks::Reset();
}

void FlipbookBaseline(benchmark::State& state)
{
    const std::vector<Tvr::FlipbookAsset::RLEFrame>& frames = Frames();
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    // The loop below begins with frame 1, which is coded against frame 0, so the buffer must hold
    // frame 0 first.
    Tvr::DecodeRLE(frames[0].data, frames[0].size, pixels.data(), pixels.size());
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        const Tvr::FlipbookAsset::RLEFrame& coded = frames[static_cast<size_t>(frame % kFrames)];
        Tvr::DecodeRLE(coded.data, coded.size, pixels.data(), pixels.size());
        std::memcpy(gHost.data(), pixels.data(), pixels.size());
    }
    // The timed loop can stop on any frame, so the checked run starts over from frame 0.
    Tvr::DecodeRLE(frames[0].data, frames[0].size, pixels.data(), pixels.size());
    for (int k = 1; k <= kCheckedFrames; ++k)
    {
        const Tvr::FlipbookAsset::RLEFrame& coded = frames[static_cast<size_t>(k % kFrames)];
        Tvr::DecodeRLE(coded.data, coded.size, pixels.data(), pixels.size());
        std::memcpy(gHost.data(), pixels.data(), pixels.size());
    }
    state.counters["checksum"] = double(HostChecksum());
}
} // namespace

BENCHMARK(ParticleTavrel)->Name("ParticleAdvance/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(ParticleBaseline)->Name("ParticleAdvance/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(FlipbookTavrel)->Name("FlipbookPlayback/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(FlipbookBaseline)->Name("FlipbookPlayback/Baseline")->Unit(benchmark::kMicrosecond);
