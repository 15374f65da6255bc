// The machine on the script host: scripted keys reach the BIOS buffer with the stand-in's
// own typematic repeat on the virtual clock, typed text reaches the line input, and the
// end of the script ends a waiting program with status 0.
#include <bios.h>
#include <conio.h>
#include <dos.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "pc/machine.h"

namespace {

host::Host& play(std::string script) {
    host::install(host::make_script_host(std::move(script), "machine_test"));
    pc::power_on();
    return *host::current();
}

TEST(Machine, AHeldKeyRepeatsAtTheProgrammedRateOnTheVirtualClock) {
    host::Host& h = play("wait 100\nhold Right\nwait 400\nrelease Right\nwait 1000\n");
    bios_set_typematic(0, 0); // 30 per second after 250 ms
    std::vector<host::Micros> times;
    while (h.now() < 1'000'000) {
        std::uint16_t code;
        while (bios_key_check(code)) {
            EXPECT_EQ(bios_key_read(), 0x4DE0);
            times.push_back(h.now());
        }
        delay(1);
    }
    // The press at 100 ms, then 350 ms on, every 33.333 ms until the release at 500 ms.
    const std::vector<host::Micros> expected = {100'000, 350'000, 384'000,
                                                417'000, 450'000, 484'000};
    EXPECT_EQ(times, expected); // each seen at the next whole millisecond of the game-like loop
}

TEST(Machine, TypedTextReachesTheLineInput) {
    play("type (2*\xcf\x80)\nkey Enter\n");
    char line[20];
    EXPECT_EQ(dos_readline(line, sizeof line), 5);
    EXPECT_EQ(std::string(line), "(2*\xE3)");
}

TEST(Machine, TheEndOfTheScriptEndsAWaitingProgramWithStatus0) {
    EXPECT_EXIT(
        {
            play("key c\n");
            getch();
            getch();
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
