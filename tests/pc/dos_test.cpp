// Speaker and delay on the host's clock and tone timeline, and what the machine gives the
// host: its screen, damage before a wait, and Close ending the program.
#include <dos.h>
#include <bios.h>
#include <conio.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/pc/fresh_pc.h"

namespace {

using Tone = host::ManualHost::Tone;

using Dos = pc_test::FreshPc;

TEST_F(Dos, DelayWaitsInTheHostUntilItsTimeHasPassed) {
    host_->advance_to(1'000);
    delay(5);
    EXPECT_EQ(host_->now(), 6'000);
    EXPECT_EQ(host_->wait_count(), 1);
    EXPECT_EQ(host_->last_deadline(), 6'000);
    delay(0);
    EXPECT_EQ(host_->now(), 6'000);
}

TEST_F(Dos, KeysArriveDuringADelay) {
    host_->press(host::Key::Escape, 0, 2'000);
    host_->press(host::Key::Enter, 0, 4'000);
    delay(5);
    EXPECT_EQ(host_->now(), 5'000);
    std::uint16_t code = 0;
    ASSERT_TRUE(bios_key_check(code));
    EXPECT_EQ(bios_key_read(), 0x011B);
    EXPECT_EQ(bios_key_read(), 0x1C0D);
}

TEST_F(Dos, SoundAndNosoundSetTheToneFromNow) {
    host_->advance_to(10);
    sound(1200);
    sound(1200); // restated every pass by the game: one change only
    host_->advance_to(20);
    nosound();
    nosound();
    host_->advance_to(30);
    sound(100);
    EXPECT_EQ(host_->tones(), (std::vector<Tone>{{1200, 10}, {0, 20}, {100, 30}}));
}

TEST_F(Dos, ABeepSoundsItsLengthAndTheProgramsToneFollows) {
    sound(1000);
    host_->advance_to(100);
    cprintf("\a");
    host_->advance_to(200);
    nosound(); // during the beep: from its end on
    EXPECT_EQ(host_->tones(),
              (std::vector<Tone>{{1000, 0}, {900, 100}, {1000, 333'433}, {0, 333'433}}));
}

TEST_F(Dos, TheScreenIsShownWhenItChangedBeforeTheMachineWaits) {
    delay(1); // the machine attaches itself to the host on first use
    ASSERT_TRUE(host_->has_screen());
    const int after_first = host_->damage_count();
    EXPECT_GE(after_first, 1);
    delay(1);
    EXPECT_EQ(host_->damage_count(), after_first); // nothing changed
    cprintf("x");
    delay(1);
    EXPECT_EQ(host_->damage_count(), after_first + 1);
    EXPECT_EQ(host_->frame().pixels.size(), 640u * 350u);
}

TEST_F(Dos, ClosingTheWindowDuringADelayEndsTheProgramWithStatus0) {
    host_->close(3'000);
    EXPECT_EXIT(delay(1000), testing::ExitedWithCode(0), "");
}

} // namespace
