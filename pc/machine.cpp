/*
 * Joins the PC's devices to whichever host is current. Both pump and wait get it through host(),
 * which attaches a new one, then pass screen damage out and events in to the keyboard. Without a
 * host they do nothing.
 */
#include "pc/machine.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace pc {

Machine::Machine() : keyboard([this] { beep(); }), console(ega, [this] { beep(); }) {}

host::Host* Machine::host() {
    host::Host* h = host::current();
    if (!h)
        h = host::open(program_invocation_short_name, {kScreenWidth, kScreenHeight, kPixelAspect});
    if (h && h != attached_) {
        attached_ = h;
        h->set_title(program_invocation_short_name);
        h->set_screen([this](host::Frame& frame) { ega.render(frame); });
        h->damage();
    }
    return h;
}

void Machine::show_damage(host::Host& h) {
    if (ega.take_damage())
        h.damage();
}

void Machine::pump() {
    host::Host* h = host();
    if (!h)
        return;
    show_damage(*h);
    while (auto event = h->poll()) {
        if (event->type == host::Event::Type::Close)
            std::exit(0);
        // Time moves to the event's own stamp before the event is taken, and to the present only
        // after the last one, so the keyboard never handles an event against a later clock.
        keyboard.advance(event->time);
        keyboard.take(*event);
    }
    keyboard.end_of_input();
    keyboard.advance(h->now());
}

void Machine::wait(host::Micros deadline) {
    host::Host* h = host();
    if (!h)
        return;
    show_damage(*h);
    h->wait(deadline);
    pump();
}

void Machine::beep() {
    if (host::Host* h = host())
        speaker.beep(*h);
}

Machine& machine() {
    // Never destroyed: the host may still render the screen while the process ends.
    alignas(Machine) static std::byte storage[sizeof(Machine)];
    static Machine* const the_machine = ::new (storage) Machine;
    return *the_machine;
}

void power_on() {
    Machine& m = machine();
    m.ega.reset();
    m.speaker.reset();
    m.keyboard.reset();
    m.console.reset();
    // With this null, the next host() call sets title and renderer again and damages the screen,
    // even if the host is the same one.
    m.attached_ = nullptr;
}

} // namespace pc
