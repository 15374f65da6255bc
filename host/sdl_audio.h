// The SDL host's speaker on the sound device: the tone timeline synthesised on the audio thread
// a fixed latency behind the host clock, so tone changes land at their time stamps.
#pragma once

#include "host/host.h"
#include "host/sdl_system.h"
#include "host/tone.h"

#include <SDL.h>

#include <chrono>

namespace host {

class SdlAudio {
public:
    SdlAudio();
    ~SdlAudio() { close(); }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the sound device, the host clock counting from `start`; without one it says so in
    // one line and stays silent.
    void open(SdlSubsystems& sdl, std::chrono::steady_clock::time_point start);
    // Closes the device; nothing sounds after it.
    void close();
    // From `at` on (at the earliest `now`, the host clock), the speaker plays `hz`.
    void tone(double hz, Micros at, Micros now);
    // Before the host blocks for `length`: SDL's audio subsystem keeps a thread that looks for
    // sound devices, also when none could be opened; stopping it waits for that thread, so it
    // is done during a wait long enough.
    void before_wait(SdlSubsystems& sdl, Micros length);

private:
    static void callback(void* self, Uint8* stream, int bytes);

    std::chrono::steady_clock::time_point start_;
    // Used by the audio thread; the device closes before it goes.
    LiveSpeaker speaker_;
    SDL_AudioDeviceID device_ = 0;
    bool unused_ = false; // SDL's audio is up, but no device could be opened
};

} // namespace host
