#include "pc/speaker.h"

#include <algorithm>

namespace pc {

void Speaker::sound(host::Host& host, double hz) {
    // The game restates its tone every pass; only changes go to the host.
    if (started_ && hz == program_hz_)
        return;
    started_ = true;
    program_hz_ = hz;
    host.tone(hz, std::max(host.now(), beep_end_));
}

void Speaker::beep(host::Host& host) {
    const host::Micros now = host.now();
    started_ = true;
    host.tone(kBeepHz, now);
    beep_end_ = now + kBeepLength;
    host.tone(program_hz_, beep_end_);
}

} // namespace pc
