/*
 * Plays what a mixer renders through an SDL audio device. Open starts the audio subsystem, opens a
 * device and unpauses it; SDL then calls Callback on its own thread, which pulls float samples
 * from the mixer and writes them out as 16-bit PCM. The mixer is held by plain pointer, so it must
 * outlive the output.
 */
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "host/audio_mixer.h"

namespace host {

namespace {

// Opens the default output of the current driver; 0 on failure.
SDL_AudioDeviceID OpenDevice(void* self, SDL_AudioCallback callback)
{
    SDL_AudioSpec wanted{};
    wanted.freq = int(kMixRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = callback;
    wanted.userdata = self;
    SDL_AudioSpec obtained{};
    // With no format changes allowed, SDL converts for the hardware itself, so the callback can
    // count on 16-bit stereo at kMixRate and `obtained` needs no check.
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

// A variable or hint that is set but empty counts as no choice.
bool DriverChosen()
{
    const char* env = std::getenv("SDL_AUDIODRIVER");
    const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    return (env != nullptr && *env != '\0') || (hint != nullptr && *hint != '\0');
}

}  // namespace

AudioOutput::~AudioOutput()
{
    // A nonzero device_ also means the subsystem is still held, so both are released here. Closing
    // comes first: once it returns, no callback can still be using this object.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioOutput::Callback(void* self, uint8_t* stream, int length)
{
    auto* output = static_cast<AudioOutput*>(self);
    const size_t samples = size_t(length) / sizeof(int16_t);
    // `length` is in bytes over both channels: 1024 stereo frames are 4096 bytes, so 2048 samples.
    // Open reserves 4096, so this grows only for larger requests.
    if (output->scratch_.size() < samples) output->scratch_.resize(samples);
    std::span<float> mixed(output->scratch_.data(), samples);
    output->mixer_->RenderFloat(mixed);
    FloatToPcm16(mixed, std::span<int16_t>(reinterpret_cast<int16_t*>(stream), samples));
}

std::unique_ptr<AudioOutput> AudioOutput::Open(AudioMixer& mixer)
{
    std::unique_ptr<AudioOutput> output(new AudioOutput());
    output->mixer_ = &mixer;
    output->scratch_.resize(4096);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        output->device_ = OpenDevice(output.get(), &AudioOutput::Callback);
        if (output->device_ == 0) {
            std::fprintf(stderr, "sound: audio device did not open: %s\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    } else {
        std::fprintf(stderr, "sound: audio driver did not start: %s\n", SDL_GetError());
    }
    if (output->device_ == 0 && !DriverChosen()) {
        // The machine's default driver failed: run on the dummy driver, silent but with buffers,
        // notifications and streams working as on a sound card.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        // The hint stays set, so DriverChosen is true from here on.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            output->device_ = OpenDevice(output.get(), &AudioOutput::Callback);
            if (output->device_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (output->device_ != 0) std::fprintf(stderr, "sound: using the dummy audio driver\n");
    }
    if (output->device_ == 0) return nullptr;
    // SDL opens devices paused; the callback starts running only now, with mixer_ and scratch_
    // already set.
    SDL_PauseAudioDevice(output->device_, 0);
    return output;
}

void UseAudioDriver(const char* name)
{
    // SDL reads the hint when the audio subsystem starts, so this has to be called before Open.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name, SDL_HINT_OVERRIDE);
}

const char* AudioOutput::DriverName() const
{
    const char* name = SDL_GetCurrentAudioDriver();
    return name != nullptr ? name : "";
}

}  // namespace host
