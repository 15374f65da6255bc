// Speaker and time for the DOS programs, on the host's clock and tone timeline.
#include "pc/dos.h"

#include <chrono>
#include <thread>

#include "pc/machine.h"

void sound(unsigned frequency) {
    pc::Machine& m = pc::machine();
    if (host::Host* h = m.host())
        m.speaker.sound(*h, frequency);
}

void nosound() {
    pc::Machine& m = pc::machine();
    if (host::Host* h = m.host())
        m.speaker.sound(*h, 0);
}

void delay(unsigned milliseconds) {
    pc::Machine& m = pc::machine();
    // Without a host there is nothing to pump, so the thread just sleeps.
    host::Host* h = m.host();
    if (!h) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    // Fixed before the pump, so time spent there counts towards the pause; a delay of 0 pumps once
    // and does not wait.
    const host::Micros deadline = h->now() + host::Micros(milliseconds) * 1000;
    m.pump();
    // A wait that returns early is repeated until the clock reaches the deadline.
    while (h->now() < deadline)
        m.wait(deadline);
}
