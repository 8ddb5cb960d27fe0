/*
 * Provides the sound output: an SDL2 device by default, or whatever an installed factory returns.
 * Start opens the device and sets it running, after which SDL calls DataCallback on its own
 * thread, and that passes a zeroed buffer to the mix function given to Start. Stop closes the
 * device and leaves the object ready for another Start. A mDevice of 0 means closed, and the other
 * methods test for it.
 */
#include "engine/sound/SoundDevice.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <cstring>

namespace Tvr
{
namespace
{
SoundDevice::Factory sFactory = nullptr;

// The output through SDL2's audio: 32-bit floats in the machine's byte order, exactly the format asked
// for (no changes allowed, so SDL converts when the hardware differs).
class SoundDevice_Default : public SoundDevice
{
public:
    // SDL holds a pointer to this object as callback data, so the device must be closed before the
    // object goes away.
    ~SoundDevice_Default() override { Stop(); }

    bool Start(int channels, int sampleRate, MixFunction callback, void* user) override
    {
        // Closes a device left from an earlier Start, so that the fields below are not changed
        // under a running callback.
        Stop();
        mCallback = callback;
        mUser = user;
        mChannels = channels;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            TVR_LOG_MESSAGE("Sound output unavailable: %s", SDL_GetError());
            return false;
        }
        SDL_AudioSpec wanted;
        std::memset(&wanted, 0, sizeof(wanted));
        wanted.freq = sampleRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = static_cast<Uint8>(channels);
        // The buffer is counted in sample frames: 1024 of them last about 21 ms at 48000 Hz.
        wanted.samples = 1024;
        wanted.callback = &SoundDevice_Default::DataCallback;
        wanted.userdata = this;
        SDL_AudioSpec obtained;
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (mDevice == 0)
        {
            TVR_LOG_MESSAGE("Sound output could not be opened: %s", SDL_GetError());
            // Balances the SDL_InitSubSystem above; with mDevice at 0, Stop would return early and
            // not do it.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens devices paused, so no callback would run without this call.
        SDL_PauseAudioDevice(mDevice, 0);
        return true;
    }

    void Stop() override
    {
        if (mDevice == 0)
        {
            return;
        }
        // Returns once the callback has run for the last time.
        SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
        // SDL counts its subsystem users, so this releases only the one reference taken in Start.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Pause() override
    {
        if (mDevice != 0)
        {
            SDL_PauseAudioDevice(mDevice, 1);
        }
    }

    void Resume() override
    {
        if (mDevice != 0)
        {
            SDL_PauseAudioDevice(mDevice, 0);
        }
    }

    Status GetStatus() const override
    {
        if (mDevice == 0)
        {
            return Status::Stopped;
        }
        switch (SDL_GetAudioDeviceStatus(mDevice))
        {
        case SDL_AUDIO_PLAYING:
            return Status::Playing;
        case SDL_AUDIO_PAUSED:
            return Status::Paused;
        default:
            return Status::Stopped;
        }
    }

private:
    // SDL does not silence the buffer before the callback; the mixer adds into it.
    static void SDLCALL DataCallback(void* user, Uint8* stream, int length)
    {
        auto* device = static_cast<SoundDevice_Default*>(user);
        std::memset(stream, 0, static_cast<size_t>(length));
        // Converts SDL's byte length into frames: stereo floats take 8 bytes each, so 8192 bytes
        // are 1024 frames.
        const int frameBytes = static_cast<int>(sizeof(float)) * device->mChannels;
        if (device->mCallback != nullptr && frameBytes > 0)
        {
            device->mCallback(device->mUser, reinterpret_cast<float*>(stream),
                              static_cast<unsigned int>(length / frameBytes));
        }
    }

    SDL_AudioDeviceID mDevice = 0;
    MixFunction mCallback = nullptr;
    void* mUser = nullptr;
    int mChannels = 2;
};
} // namespace

// Returns an object the caller has to delete. It is not started yet, so a missing audio device
// shows only when Start returns false.
SoundDevice* SoundDevice::Create()
{
    return sFactory != nullptr ? sFactory() : new SoundDevice_Default();
}

// Affects later Create calls only; null brings back the SDL output.
void SoundDevice::SetFactory(Factory factory)
{
    sFactory = factory;
}
} // namespace Tvr
