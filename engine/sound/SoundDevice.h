#pragma once

namespace Tvr
{
// The audio output: a stream of interleaved 32-bit float frames that calls one mixing callback on the
// audio system's own thread whenever it needs the next block. The block is silenced before the call, so
// the callback adds into it. Start, Stop, Pause and Resume belong to the main thread; after Stop or Pause
// has returned, no callback runs until Resume.
class SoundDevice
{
public:
    using MixFunction = void (*)(void* user, float* output, unsigned int frames);
    // What the output says of itself: closed, streaming, or open but halted.
    enum class Status
    {
        Stopped,
        Playing,
        Paused,
    };
    using Factory = SoundDevice* (*)();

    virtual ~SoundDevice() = default;

    // The default device (SDL2 audio), or what the installed factory makes; owned by the caller.
    static SoundDevice* Create();
    // Tests hand in a device of their own; null restores the default.
    static void SetFactory(Factory factory);

    // False when no output opens; nothing is started then.
    virtual bool Start(int channels, int sampleRate, MixFunction callback, void* user) = 0;
    // Closes the output; harmless when not started.
    virtual void Stop() = 0;
    // Halts and continues the stream; nothing happens before a successful Start.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual Status GetStatus() const = 0;
};
} // namespace Tvr
