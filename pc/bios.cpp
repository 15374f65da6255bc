// The BIOS keyboard services (interrupt 16h) over the machine's keyboard.
#include "pc/bios.h"

#include <cstdio>
#include <cstdlib>

#include "pc/machine.h"

// Each round pumps before it pops, so input that came during the wait is in the buffer when it is
// looked at.
std::uint16_t bios_key_read() {
    pc::Machine& m = pc::machine();
    for (;;) {
        m.pump();
        if (auto code = m.keyboard.pop())
            return *code;
        // Tested after the pop, so a stuffed key is still returned without a screen; an empty
        // buffer ends the program with status 1.
        if (!m.host()) {
            std::fputs("keyboard: no screen could be opened, so no key can be read\n", stderr);
            std::exit(1);
        }
        m.wait(m.keyboard.next_repeat().value_or(host::kForever));
    }
}

bool bios_key_check(std::uint16_t& code) {
    pc::Machine& m = pc::machine();
    m.pump();
    auto next = m.keyboard.peek();
    // With no key waiting, `code` keeps the caller's value.
    if (next)
        code = *next;
    return next.has_value();
}

bool bios_key_stuff(std::uint16_t code) {
    pc::Machine& m = pc::machine();
    m.pump(); // keys typed before come first
    return m.keyboard.stuff(code);
}

std::uint8_t bios_shift_flags() {
    pc::Machine& m = pc::machine();
    m.pump();
    return m.keyboard.shift_flags();
}

void bios_set_typematic(std::uint8_t rate, std::uint8_t delay) {
    pc::machine().keyboard.set_typematic(rate, delay);
}
