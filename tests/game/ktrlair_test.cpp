// The aircraft: random entries, update step, removal and refill, hit test and scoring, the
// background colour cycle.
#include "game_fixture.h"

#include "game/globals.h"
#include "game/ktrlair.h"

#include <graphics.h>

#include <array>
#include <ostream>
#include <set>

namespace {

using Ktrlair = GameTest;

struct Row {
    int16_t type, x, y, lives;
};

void set_rows(std::initializer_list<Row> rows) {
    inuseairs = 0;
    for (const Row& r : rows) {
        int16_t* a = usedair[inuseairs++];
        a[AIR_TYPE] = r.type;
        a[AIR_X] = r.x;
        a[AIR_Y] = r.y;
        a[AIR_LIVES] = r.lives;
        a[AIR_WORTH] = mvs[r.type].airscore;
    }
}

void draw_rows() {
    for (int16_t i = 0; i < inuseairs; i++)
        xor_put(mvs[usedair[i][AIR_TYPE]].air, usedair[i][AIR_X], usedair[i][AIR_Y]);
}

Row row(int i) {
    return {usedair[i][AIR_TYPE], usedair[i][AIR_X], usedair[i][AIR_Y], usedair[i][AIR_LIVES]};
}

bool operator==(const Row& a, const Row& b) {
    return a.type == b.type && a.x == b.x && a.y == b.y && a.lives == b.lives;
}

void PrintTo(const Row& r, std::ostream* os) {
    *os << "{type " << r.type << ", " << r.x << ", " << r.y << ", lives " << r.lives << "}";
}

// Text rows 12 and 25 (score and list position) show something; cleared afterwards so that
// the pictures can be checked alone.
void expect_score_text_and_clear_it() {
    EXPECT_NE(pixels(8, 154, 16, 14), std::vector<unsigned>(16 * 14, 0u)) << "score on row 12";
    EXPECT_NE(pixels(0, 336, 8, 14), std::vector<unsigned>(8 * 14, 0u)) << "position on row 25";
    setviewport(0, 154, 639, 167, 1);
    clearviewport();
    setviewport(0, 336, 639, 349, 1);
    clearviewport();
    setviewport(0, 0, 639, 319, 1);
}

// Erases the rows' images where the list says they are; the screen must then be blank.
void expect_drawn_exactly_as_listed() {
    draw_rows();
    auto lit = first_lit();
    EXPECT_FALSE(lit) << "stray pixel at " << lit->first << ", " << lit->second;
}

TEST_F(Ktrlair, RandomValuesStayInRangeAndRandom1IsZero) {
    std::set<int16_t> seen;
    for (int i = 0; i < 2000; i++) {
        int16_t v = rnd::random(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    for (int16_t x : {0, 1, 10, 32767})
        EXPECT_EQ(rnd::random1(x), 0);
}

// The first aircraft of every game, with the entry side, type, place, lives and worth.
TEST_F(Ktrlair, FirstFourAircraftOfEveryGame) {
    const std::array<Row, 6> expected = {{
        {0, 214, 0, 1},
        {3, 139, 0, 1},
        {2, 448, 0, 1},
        {1, 640, 88, 1},
        {3, 640, 32, 1},
        {4, 640, 254, 1},
    }};
    for (int16_t i = 0; i < 6; i++) {
        add_moving(i);
        EXPECT_EQ(row(i), expected[i]) << "aircraft " << i;
        EXPECT_EQ(usedair[i][AIR_WORTH], 10);
    }
}

TEST_F(Ktrlair, TopEntryIsDrawnAndRightEntryStaysInvisible) {
    add_moving(0); // type 0 at (214, 0)
    EXPECT_EQ(pixels(214, 0, 11, 11), picture(mvs[0].air, 11, 11));
    xor_put(mvs[0].air, 214, 0);
    EXPECT_FALSE(first_lit()) << "drawn at its entry place only";
    xor_put(mvs[0].air, 214, 0);
    xor_put(mvs[0].air, 214, 0);
    add_moving(1);
    add_moving(2);
    xor_put(mvs[3].air, 139, 0);
    xor_put(mvs[2].air, 448, 0);
    add_moving(3); // type 1 at (640, 88): beyond column 639, so not drawn
    EXPECT_FALSE(first_lit());
}

TEST_F(Ktrlair, TypeAndLivesComeFromTheTable) {
    // Draw until a type 6 comes up: it carries 300 lives.
    for (int16_t i = 0; i < 20; i++) {
        add_moving(0);
        EXPECT_EQ(usedair[0][AIR_LIVES], mvs[usedair[0][AIR_TYPE]].airlives);
        if (usedair[0][AIR_TYPE] == 6) {
            EXPECT_EQ(usedair[0][AIR_LIVES], 300);
            return;
        }
    }
    ADD_FAILURE() << "no type 6 in the first 20 aircraft";
}

TEST_F(Ktrlair, FirstUpdateRemovesTheUndrawnRowAndLeavesItsPicture) {
    // Row 0 at the start: type 0 at (0, 0), no lives, never drawn.
    update_movings();
    EXPECT_EQ(inuseairs, 0);
    EXPECT_EQ(mostbeadded, 2);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(pixels(0, 0, 11, 11), picture(mvs[0].air, 11, 11));
}

TEST_F(Ktrlair, BroughtInAndMovedInTheSameStep) {
    update_movings(); // removes row 0
    xor_put(mvs[0].air, 0, 0);
    update_movings();
    EXPECT_EQ(inuseairs, 1);
    EXPECT_EQ(mostbeadded, 1);
    EXPECT_EQ(row(0), (Row{0, 214, 3, 1}));
    expect_drawn_exactly_as_listed();
    draw_rows();
    update_movings(); // the second one: type 3 from (139, 0), speed 15
    EXPECT_EQ(mostbeadded, 0);
    EXPECT_EQ(row(0), (Row{0, 214, 6, 1}));
    EXPECT_EQ(row(1), (Row{3, 124, 3, 1}));
    expect_drawn_exactly_as_listed();
}

// One update step over a list of aircraft: who leaves, who moves, who waits in place because
// it moved up into the row just examined.
struct UpdateCase {
    const char* what;
    std::vector<Row> before;
    int16_t fall;
    std::vector<Row> after;
    int16_t mostbeadded_after;
};

// What a case is about, in test names and messages (GoogleTest would show its bytes, pointers
// and all).
void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.what;
}

class UpdateMovings : public GameTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateMovings, MovesRemovesAndKeepsTheListContiguous) {
    const UpdateCase& c = GetParam();
    inuseairs = 0;
    for (const Row& r : c.before) {
        int16_t* a = usedair[inuseairs++];
        a[AIR_TYPE] = r.type, a[AIR_X] = r.x, a[AIR_Y] = r.y, a[AIR_LIVES] = r.lives;
    }
    draw_rows();
    downspeed[0] = c.fall;
    update_movings();
    ASSERT_EQ(inuseairs, static_cast<int16_t>(c.after.size()));
    for (size_t i = 0; i < c.after.size(); i++)
        EXPECT_EQ(row(i), c.after[i]) << "row " << i;
    EXPECT_EQ(mostbeadded, c.mostbeadded_after);
    expect_drawn_exactly_as_listed();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateMovings,
    ::testing::Values(UpdateCase{"all move left and down",
                                 {{2, 300, 50, 1}, {1, 500, 80, 1}, {6, 200, 10, 300}},
                                 3,
                                 {{2, 290, 53, 1}, {1, 495, 83, 1}, {6, 200, 13, 300}},
                                 0},
                      UpdateCase{"fast fall",
                                 {{3, 300, 50, 1}, {0, 100, 0, 1}, {4, 400, 9, 1}},
                                 5,
                                 {{3, 285, 55, 1}, {0, 100, 5, 1}, {4, 380, 14, 1}},
                                 0},
                      UpdateCase{"leaves at the left edge, the next waits, refill",
                                 {{2, 10, 50, 1}, {3, 300, 60, 1}},
                                 3,
                                 {{3, 300, 60, 1}},
                                 2},
                      UpdateCase{"x exactly 0 leaves",
                                 {{1, 5, 50, 1}, {5, 300, 60, 1}, {2, 400, 70, 1}},
                                 3,
                                 {{5, 300, 60, 1}, {2, 390, 73, 1}},
                                 2},
                      UpdateCase{
                          "row 1 leaves of four: old row 2 waits, old row 3 moves",
                          {{2, 300, 50, 1}, {5, 40, 60, 1}, {3, 200, 70, 1}, {4, 500, 80, 1}},
                          3,
                          {{2, 290, 53, 1}, {3, 200, 70, 1}, {4, 480, 83, 1}},
                          0},
                      UpdateCase{"reaches the bottom",
                                 {{2, 300, 317, 1}, {3, 300, 316, 1}, {4, 500, 100, 1}},
                                 3,
                                 {{3, 300, 316, 1}, {4, 480, 103, 1}},
                                 2},
                      UpdateCase{"slow fall keeps it in",
                                 {{2, 300, 318, 1}, {6, 200, 100, 300}, {1, 600, 0, 1}},
                                 1,
                                 {{2, 290, 319, 1}, {6, 200, 101, 300}, {1, 595, 1, 1}},
                                 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Ktrlair, RemovalClosesTheGapAndRefillsAtTwoOrFewer) {
    struct {
        int n, remove, pending_before, pending_after;
    } cases[] = {
        {4, 1, 0, 0},               // three left: nothing scheduled
        {4, 3, 0, 0}, {3, 0, 0, 2}, // two left: two scheduled
        {3, 2, 1, 2},               // replacing what was still pending
        {1, 0, 0, 2},
    };
    for (const auto& c : cases) {
        inuseairs = 0;
        for (int16_t i = 0; i < c.n; i++) {
            int16_t* a = usedair[inuseairs++];
            a[AIR_TYPE] = 2, a[AIR_X] = 100 * i, a[AIR_Y] = 50, a[AIR_LIVES] = 1, a[AIR_WORTH] = i;
        }
        mostbeadded = c.pending_before;
        delair(c.remove);
        EXPECT_EQ(inuseairs, c.n - 1);
        EXPECT_EQ(mostbeadded, c.pending_after) << c.n << " rows, removing " << c.remove;
        for (int i = 0; i < inuseairs; i++) {
            int from = i < c.remove ? i : i + 1;
            EXPECT_EQ(usedair[i][AIR_X], 100 * from) << "row " << i;
            EXPECT_EQ(usedair[i][AIR_WORTH], from);
        }
    }
}

// The shot at xtir with its top row at tirp, drawn as the shot step leaves it.
void fire_at(int16_t x, int16_t top) {
    xtir = x;
    tirp = top;
    tirinuse = 1;
    showtir = 1;
    xor_put(tir, xtir + 4, tirp);
}

struct MeetCase {
    int16_t xtir, tirp;
    bool meets;
};

TEST_F(Ktrlair, MeetingBounds) {
    // An 11-column aircraft at (200, 100); the shot's reference ranges over x - 3 .. x + 9 and
    // its top row over 100 .. 103.
    const MeetCase cases[] = {
        {197, 100, true}, {196, 100, false}, {209, 100, true}, {210, 100, false},
        {205, 103, true}, {205, 104, false}, {205, 99, false}, {205, 101, true},
        {197, 103, true}, {209, 104, false},
    };
    for (const MeetCase& c : cases) {
        SetUp();
        set_rows({{2, 200, 100, 1}});
        draw_rows();
        fire_at(c.xtir, c.tirp);
        check_hit();
        SCOPED_TRACE(testing::Message() << "xtir " << c.xtir << ", tirp " << c.tirp);
        EXPECT_EQ(usedair[0][AIR_LIVES], c.meets ? 0 : 1);
        EXPECT_EQ(tirinuse, c.meets ? 0 : 1);
        EXPECT_EQ(showtir, tirinuse);
        EXPECT_EQ(inuseairs, 1); // destroyed only at a later test
        if (!c.meets)
            xor_put(tir, xtir + 4, tirp); // still flying: take it off for the check
        expect_drawn_exactly_as_listed();
    }
}

TEST_F(Ktrlair, WiderAircraftMeetsOverItsWidth) {
    set_rows({{6, 300, 100, 300}});
    fire_at(349, 102);
    check_hit();
    EXPECT_EQ(usedair[0][AIR_LIVES], 299);
    fire_at(350, 102);
    check_hit();
    EXPECT_EQ(usedair[0][AIR_LIVES], 299);
}

TEST_F(Ktrlair, DestroyedAtTheNextTestThatDoesNotMeetIt) {
    set_rows({{3, 200, 100, 1}, {2, 400, 50, 1}});
    draw_rows();
    fire_at(200, 101);
    check_hit();
    ASSERT_EQ(usedair[0][AIR_LIVES], 0);
    EXPECT_EQ(inuseairs, 2); // still in play
    fire_at(100, 200);
    check_hit();
    EXPECT_EQ(inuseairs, 1);
    EXPECT_EQ(row(0), (Row{2, 400, 50, 1}));
    EXPECT_EQ(score, 10);
    EXPECT_EQ(mostbeadded, 2);
    xor_put(tir, xtir + 4, tirp);
    expect_score_text_and_clear_it();
    expect_drawn_exactly_as_listed();
}

TEST_F(Ktrlair, TwoDestroyedInOneTestAndTheOneMovingUpIsSkipped) {
    set_rows({{3, 200, 100, 0}, {2, 400, 50, 0}, {4, 500, 20, 0}});
    draw_rows();
    fire_at(100, 200);
    check_hit();
    // Row 0 goes; the type 2 moving up into it is skipped; the type 4, now row 1, goes too.
    EXPECT_EQ(score, 20);
    EXPECT_EQ(inuseairs, 1);
    EXPECT_EQ(row(0), (Row{2, 400, 50, 0}));
    xor_put(tir, xtir + 4, tirp);
    expect_score_text_and_clear_it();
    expect_drawn_exactly_as_listed();
}

TEST_F(Ktrlair, OneShotMeetsOneAircraftAndTheRestAreNotLookedAt) {
    set_rows({{2, 200, 100, 1}, {3, 200, 101, 1}, {4, 500, 20, 0}});
    draw_rows();
    fire_at(200, 101);
    check_hit();
    EXPECT_EQ(usedair[0][AIR_LIVES], 0);
    EXPECT_EQ(usedair[1][AIR_LIVES], 1);
    EXPECT_EQ(inuseairs, 3); // the one without lives in row 2 was not reached
    EXPECT_EQ(score, 0);
    expect_drawn_exactly_as_listed();
}

TEST_F(Ktrlair, TypeSixTakesThreeHundredMeetings) {
    set_rows({{6, 300, 100, 300}});
    draw_rows();
    for (int n = 1; n <= 300; n++) {
        fire_at(310, 100);
        check_hit();
        ASSERT_EQ(tirinuse, 0) << "meeting " << n << " ends the shot";
        ASSERT_EQ(usedair[0][AIR_LIVES], 300 - n);
    }
    EXPECT_EQ(inuseairs, 1);
    fire_at(100, 200);
    check_hit();
    EXPECT_EQ(inuseairs, 0);
    EXPECT_EQ(score, 10);
    xor_put(tir, xtir + 4, tirp);
    expect_score_text_and_clear_it();
    EXPECT_FALSE(first_lit());
}

// A meeting after the last life takes the lives below 0; such an aircraft is destroyed at the
// next test that does not meet it, like one at exactly 0.
TEST_F(Ktrlair, MetAgainAfterItsLastLifeItIsStillDestroyed) {
    set_rows({{2, 200, 100, 1}});
    draw_rows();
    fire_at(200, 100);
    check_hit();
    fire_at(200, 100);
    check_hit();
    ASSERT_EQ(usedair[0][AIR_LIVES], -1);
    EXPECT_EQ(inuseairs, 1);
    EXPECT_EQ(score, 0);
    fire_at(300, 200);
    check_hit();
    EXPECT_EQ(inuseairs, 0);
    EXPECT_EQ(score, 10);
    xor_put(tir, xtir + 4, tirp);
    expect_score_text_and_clear_it();
    EXPECT_FALSE(first_lit());
}

TEST_F(Ktrlair, UndrawnStartRowIsDestroyedByAnEarlyShot) {
    // The first shot of a game, before the first update step: row 0 cannot be met.
    fire_at(14, 237);
    check_hit();
    EXPECT_EQ(inuseairs, 0);
    EXPECT_EQ(score, 10);
    EXPECT_EQ(mostbeadded, 2);
    EXPECT_EQ(pixels(0, 0, 11, 11), picture(mvs[0].air, 11, 11));
}

// 0x00RRGGBB of the screen's background as the window shows it.
uint32_t shown_background() {
    host::Frame f = test_host().frame();
    const host::Rect& c = f.client;
    return f.pixels.at(static_cast<size_t>(c.y + 340) * f.width + c.x + 320) & 0xFFFFFF;
}

TEST_F(Ktrlair, BackgroundCycleOfFiftyEightSteps) {
    std::vector<int16_t> seen;
    for (int i = 0; i < 58; i++) {
        next_bkcolor();
        seen.push_back(bkcolor_);
    }
    std::vector<int16_t> expected;
    for (int v = 1; v <= 12; v++)
        expected.push_back(v);
    for (int v = 16; v <= 53; v++)
        expected.push_back(v);
    for (int v = 56; v <= 62; v++)
        expected.push_back(v);
    expected.push_back(0);
    EXPECT_EQ(seen, expected);
    next_bkcolor();
    EXPECT_EQ(bkcolor_, 1);
}

TEST_F(Ktrlair, BackgroundShowsThePaletteEntryOrTheValue) {
    struct {
        int16_t from;
        uint32_t rgb;
    } cases[] = {
        {0, 0x0000AA},  // 1: palette entry 1, blue
        {11, 0xFF5555}, // 12: light red
        {12, 0x005500}, // 16: the value itself, dark green at one third
        {53, 0x555555}, // 56
        {61, 0xFFFF55}, // 62
        {62, 0x000000}, // 0: black
    };
    for (const auto& c : cases) {
        bkcolor_ = c.from;
        next_bkcolor();
        EXPECT_EQ(shown_background(), c.rgb) << "after " << c.from;
    }
}

TEST_F(Ktrlair, LastLifeOfTypeZeroStepsTheBackground) {
    set_rows({{0, 200, 100, 1}, {2, 400, 100, 1}});
    fire_at(200, 100);
    check_hit();
    EXPECT_EQ(bkcolor_, 1);
    fire_at(400, 100);
    check_hit(); // destroys the type 0; the type 2 moving up into its row is not looked at
    EXPECT_EQ(bkcolor_, 1);
    EXPECT_EQ(score, 10);
    EXPECT_EQ(row(0), (Row{2, 400, 100, 1}));
    EXPECT_EQ(tirinuse, 1);
}

} // namespace
