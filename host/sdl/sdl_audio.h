// The SDL host's speaker on the sound device: the tone timeline synthesised on the audio thread
// just behind the host clock, so tone changes land at their time stamps. The device is opened
// after the first tone: a program that never sounds opens none and hears nothing about it.
#pragma once

#include "host/host.h"
#include "host/sdl/sdl_system.h"
#include "host/tone.h"

#include <SDL.h>

#include <chrono>

namespace host {

class SdlAudio {
public:
    // A device buffer of 5.8 ms: SDL's drivers keep about two of them queued, so a sample
    // leaves the device buffer some 12 ms after its time stamp, and a callback may come 5.8 ms
    // late before the device runs dry. (Half of it halves the latency and the room for a late
    // callback: it ran dry about once a second on a busy machine.)
    static constexpr int kBufferSamples = 256;
    // How long before its callback the last sample of a buffer stands for, at least: a tone set
    // at the host clock's now is known before the samples for it are made.
    static constexpr Micros kMargin = 200;

    SdlAudio();
    ~SdlAudio() { close(); }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Readies the speaker for the host clock counting from `start`; `sdl` outlives this.
    void prepare(SdlSubsystems& sdl, std::chrono::steady_clock::time_point start);
    // Closes the device; nothing sounds after it.
    void close();
    // From `at` on (at the earliest `now`, the host clock), the speaker plays `hz`.
    void tone(double hz, Micros at, Micros now);
    // Before the host blocks for `length`. After the first tone this opens the sound device
    // (without one it says so in one line and stays silent): opening one can take tens of
    // milliseconds, so it waits until the frame drawn with the tone is shown, and what sounds
    // by then sounds from then on. SDL's audio subsystem keeps a thread that looks for sound
    // devices, also when none could be opened; stopping it waits for that thread, so it is done
    // during a wait long enough.
    void before_wait(Micros length);

private:
    static void callback(void* self, Uint8* stream, int bytes);
    void open();

    SdlSubsystems* sdl_ = nullptr;
    std::chrono::steady_clock::time_point start_;
    bool wanted_ = false; // a tone came: the device is to be opened
    bool tried_ = false;  // the device was opened, or could not be
    // Used by the audio thread; the device closes before it goes.
    LiveSpeaker speaker_;
    SDL_AudioDeviceID device_ = 0;
    bool unused_ = false; // SDL's audio is up, but no device could be opened
};

} // namespace host
