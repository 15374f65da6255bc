// The PC speaker: the program's tone (sound / nosound) and the short beeps of the BIOS and
// the console. A beep does not block: it sounds for its length whatever the program does
// meanwhile, as the BIOS's beep did, and the program's latest tone follows it.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace pc {

class Speaker {
public:
    static constexpr double kBeepHz = 900;
    static constexpr host::Micros kBeepLength = 333'333; // a third of a second

    void reset() { *this = Speaker(); }

    // The program's tone from now on, or from the end of a beep that is sounding (0: silent).
    void sound(host::Host& host, double hz);
    // A beep from now on.
    void beep(host::Host& host);

    double program_tone() const { return program_hz_; }

private:
    double program_hz_ = 0;
    host::Micros beep_end_ = INT64_MIN;
    bool started_ = false;
};

} // namespace pc
