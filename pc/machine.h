// The PC the DOS programs run on: its EGA, keyboard, console and speaker, and the host it
// runs on. One machine per process, switched on at first use.
//
// The host is opened on first need (the window titled with the program's name). Events are
// taken in whenever a service looks at the keyboard or waits; a Close event from the host
// ends the program with exit status 0, as switching off the PC would.
#pragma once

#include "host/host.h"
#include "pc/console.h"
#include "pc/ega.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"

namespace pc {

class Machine {
public:
    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The host, opened on first use; null when no screen can be shown.
    host::Host* host();
    // Takes in every pending host event.
    void pump();
    // Shows a damaged screen, waits in the host until `deadline` or an event, and takes in
    // the events. Without a host it returns at once.
    void wait(host::Micros deadline);
    // The BIOS beep (full keyboard buffer, BEL).
    void beep();

    Ega ega;
    Speaker speaker;
    Keyboard keyboard;
    Console console;

private:
    friend void power_on();
    void show_damage(host::Host& host);

    host::Host* attached_ = nullptr;
};

Machine& machine();

// Switches the PC on afresh: everything as at start-up and the current host attached anew
// (tests call it after installing a host).
void power_on();

} // namespace pc
