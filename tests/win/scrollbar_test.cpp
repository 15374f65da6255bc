// The scroll bar's behaviour from tables: mouse input sequences to the requests they send.
// The bar is the colour dialog's: 214 x 26 pixels, 26-pixel arrows and thumb, range 1 to 256.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "win/scrollbar.h"
#include "windows.h"

namespace {

using win::ScrollBar;

struct Step {
    enum Kind { Press, Move, Release, Repeat } kind;
    int x = 0, y = 13;
};
using Requests = std::vector<std::pair<int, int>>; // request, thumb position

struct Case {
    const char* name;
    int pos;
    std::vector<Step> steps;
    Requests want;
};

ScrollBar bar(int pos) {
    ScrollBar b;
    b.resize(214, 26, false);
    b.set_range(1, 256);
    b.set_pos(pos);
    return b;
}

TEST(ScrollBar, Geometry) {
    const ScrollBar b = bar(100);
    const ScrollBar::Layout l = b.layout();
    EXPECT_EQ(l.arrow, 26);
    EXPECT_EQ(l.track_begin, 26);
    EXPECT_EQ(l.track_end, 188);
    EXPECT_EQ(l.thumb_len, 26);
    EXPECT_EQ(l.thumb_begin, 26 + 99 * 136 / 255); // 136 pixels of travel for 255 steps
    EXPECT_EQ(bar(1).layout().thumb_begin, 26);
    EXPECT_EQ(bar(256).layout().thumb_begin, 188 - 26);
}

TEST(ScrollBar, InputSequencesToRequests) {
    // With pos 100 the thumb covers x 78..103.
    const Case cases[] = {
        {"right arrow click",
         100,
         {{Step::Press, 200}, {Step::Release, 200}},
         {{SB_LINERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"left arrow click",
         100,
         {{Step::Press, 5}, {Step::Release, 5}},
         {{SB_LINELEFT, 100}, {SB_ENDSCROLL, 100}}},
        {"trough right of the thumb",
         100,
         {{Step::Press, 150}, {Step::Release, 150}},
         {{SB_PAGERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"trough left of the thumb",
         100,
         {{Step::Press, 40}, {Step::Release, 40}},
         {{SB_PAGELEFT, 100}, {SB_ENDSCROLL, 100}}},
        {"thumb drag",
         100,
         {{Step::Press, 90}, {Step::Move, 100}, {Step::Move, 120}, {Step::Release, 120}},
         {{SB_THUMBTRACK, 100},
          {SB_THUMBTRACK, 117},
          {SB_THUMBTRACK, 155},
          {SB_THUMBPOSITION, 155},
          {SB_ENDSCROLL, 100}}},
        {"thumb dragged past the end",
         100,
         {{Step::Press, 90}, {Step::Move, 400}, {Step::Release, 400}},
         {{SB_THUMBTRACK, 100},
          {SB_THUMBTRACK, 256},
          {SB_THUMBPOSITION, 256},
          {SB_ENDSCROLL, 100}}},
        {"thumb pressed and released in place",
         100,
         {{Step::Press, 90}, {Step::Release, 90}},
         {{SB_THUMBTRACK, 100}, {SB_THUMBPOSITION, 100}, {SB_ENDSCROLL, 100}}},
        {"arrow held",
         100,
         {{Step::Press, 200}, {Step::Repeat}, {Step::Repeat}, {Step::Release, 200}},
         {{SB_LINERIGHT, 100}, {SB_LINERIGHT, 100}, {SB_LINERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"arrow held, pointer moved off it and back",
         100,
         {{Step::Press, 200},
          {Step::Move, 120},
          {Step::Repeat},
          {Step::Move, 200},
          {Step::Repeat},
          {Step::Release, 200}},
         {{SB_LINERIGHT, 100}, {SB_LINERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"release away from the arrow still ends the scroll",
         100,
         {{Step::Press, 5}, {Step::Release, 150, 60}},
         {{SB_LINELEFT, 100}, {SB_ENDSCROLL, 100}}},
        {"trough held repeats",
         100,
         {{Step::Press, 150}, {Step::Repeat}, {Step::Release, 150}},
         {{SB_PAGERIGHT, 100}, {SB_PAGERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"press outside the bar",
         100,
         {{Step::Press, 100, 40}, {Step::Repeat}, {Step::Release, 100, 40}},
         {}},
    };
    for (const Case& c : cases) {
        ScrollBar b = bar(c.pos);
        Requests got;
        const ScrollBar::Notify notify = [&](int code, int pos) { got.emplace_back(code, pos); };
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::Press:
                b.press(s.x, s.y, notify);
                break;
            case Step::Move:
                b.move(s.x, s.y, notify);
                break;
            case Step::Release:
                b.release(s.x, s.y, notify);
                break;
            case Step::Repeat:
                b.repeat(notify);
                break;
            }
        }
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(b.pos(), c.pos) << c.name << ": the bar never moves its own position";
        EXPECT_FALSE(b.tracking()) << c.name;
    }
}

TEST(ScrollBar, PageRepeatsStopOnceTheThumbReachesThePointer) {
    ScrollBar b = bar(100);
    Requests got;
    // The handler moves the thumb by 10 for each page request, as the colour dialog does.
    const ScrollBar::Notify notify = [&](int code, int pos) {
        got.emplace_back(code, pos);
        if (code == SB_PAGERIGHT)
            b.set_pos(b.pos() + 10);
    };
    b.press(130, 13, notify);
    for (int i = 0; i < 10; ++i)
        b.repeat(notify);
    b.release(130, 13, notify);
    int pages = 0;
    for (const auto& [code, pos] : got)
        pages += code == SB_PAGERIGHT;
    // The thumb starts at 78..103 and moves about 5 pixels a page: at pos 150 it covers
    // 105..130, under the pointer at 130, after the press and four repeats.
    EXPECT_EQ(pages, 5);
    EXPECT_EQ(got.back().first, SB_ENDSCROLL);
}

// The colour dialog sets the range 1 to 256 in answer to the first request of a fresh bar
// (0 to 100, position 0): pressed on its thumb and released in place, the bar reports a
// position of the range it has by then.
TEST(ScrollBar, ThumbReleasedInPlaceReportsAPositionOfTheRangeSetMeanwhile) {
    ScrollBar b;
    b.resize(214, 26, false);
    Requests got;
    const ScrollBar::Notify notify = [&](int code, int pos) {
        got.emplace_back(code, pos);
        b.set_range(1, 256);
        b.set_pos(100);
    };
    b.press(30, 13, notify); // the thumb of position 0 covers x 26..51
    b.release(30, 13, notify);
    EXPECT_EQ(got, (Requests{{SB_THUMBTRACK, 0}, {SB_THUMBPOSITION, 1}, {SB_ENDSCROLL, 100}}));
}

TEST(ScrollBar, RangeAndPositionAreKeptInOrder) {
    ScrollBar b;
    b.resize(214, 26, false);
    EXPECT_EQ(b.min(), 0); // a fresh control: 0 to 100, position 0
    EXPECT_EQ(b.max(), 100);
    b.set_range(300, 10);
    EXPECT_EQ(b.min(), 10);
    EXPECT_EQ(b.max(), 300);
    EXPECT_EQ(b.pos(), 10);
    EXPECT_EQ(b.set_pos(1000), 10);
    EXPECT_EQ(b.pos(), 300);
}

} // namespace
