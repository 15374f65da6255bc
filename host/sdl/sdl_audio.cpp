#include "host/sdl/sdl_audio.h"

#include "host/quoting.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <span>

namespace host {

namespace {

// How long stopping an audio subsystem without a device may take (see before_wait).
constexpr Micros kAudioShutdown = 100'000;

// Without a sound card libasound writes several lines of its own to standard error while SDL
// looks for a device; the host says it once, in its own words. The library stays loaded, as
// SDL loads the same one.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}
void quiet_alsa() {
    void* lib = dlopen("libasound.so.2", RTLD_LAZY);
    if (!lib)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set_handler)
        set_handler(&ignore_alsa_error);
}

void say_no_sound() {
    std::fprintf(stderr, "%s: no sound: %s\n", program_name().c_str(), SDL_GetError());
}

} // namespace

SdlAudio::SdlAudio() : speaker_(kMargin) {}

void SdlAudio::prepare(SdlSubsystems& sdl, std::chrono::steady_clock::time_point start) {
    sdl_ = &sdl;
    start_ = start;
}

void SdlAudio::open() {
    tried_ = true;
    quiet_alsa();
    if (!sdl_->init(SDL_INIT_AUDIO)) {
        say_no_sound();
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!id) {
        say_no_sound();
        unused_ = true;
        return;
    }
    device_ = id;
    SDL_PauseAudioDevice(id, 0);
}

void SdlAudio::close() {
    if (device_)
        SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlAudio::tone(double hz, Micros at, Micros now) {
    at = std::max(at, now);
    if (!tried_) { // no audio thread yet
        wanted_ = sdl_ != nullptr;
        speaker_.tone(hz, at);
        return;
    }
    if (!device_)
        return;
    SDL_LockAudioDevice(device_);
    speaker_.tone(hz, at);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::before_wait(Micros length) {
    if (wanted_ && !tried_)
        open();
    if (unused_ && length >= kAudioShutdown) {
        unused_ = false;
        sdl_->quit(SDL_INIT_AUDIO);
    }
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream), std::size_t(bytes) / 2);
    Micros now = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - audio->start_)
                     .count();
    audio->speaker_.fill(out, now);
}

} // namespace host
