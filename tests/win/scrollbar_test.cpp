// The scroll bar's behaviour from tables: mouse input sequences to the requests they send.
// The bar is the colour dialog's: 161 x 20 pixels, 17-pixel arrows and thumb, range 1 to 256.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "win/scrollbar.h"
#include "windows.h"

namespace {

using win::ScrollBar;

struct Step {
    enum Kind { Press, Move, Release, Repeat } kind;
    int x = 0, y = 10;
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
    b.resize(161, 20, false);
    b.set_range(1, 256);
    b.set_pos(pos);
    return b;
}

TEST(ScrollBar, Geometry) {
    const ScrollBar b = bar(100);
    const ScrollBar::Layout l = b.layout();
    EXPECT_EQ(l.arrow, 17); // the system's arrow width, not the bar's height
    EXPECT_EQ(l.track_begin, 17);
    EXPECT_EQ(l.track_end, 144);
    EXPECT_EQ(l.thumb_len, 17);
    EXPECT_EQ(l.thumb_begin, 17 + 43); // 110 pixels of travel for 255 steps: 42.7 rounded
    EXPECT_EQ(bar(1).layout().thumb_begin, 17);
    EXPECT_EQ(bar(256).layout().thumb_begin, 144 - 17);
    ScrollBar short_bar;
    short_bar.resize(30, 20, false);
    EXPECT_EQ(short_bar.layout().arrow, 15) << "two arrows share a short bar";
    EXPECT_EQ(short_bar.layout().thumb_len, 0);
}

TEST(ScrollBar, InputSequencesToRequests) {
    // With pos 100 the thumb covers x 60..76.
    const Case cases[] = {
        {"right arrow click",
         100,
         {{Step::Press, 150}, {Step::Release, 150}},
         {{SB_LINERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"left arrow click",
         100,
         {{Step::Press, 5}, {Step::Release, 5}},
         {{SB_LINELEFT, 100}, {SB_ENDSCROLL, 100}}},
        {"trough right of the thumb",
         100,
         {{Step::Press, 120}, {Step::Release, 120}},
         {{SB_PAGERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"trough left of the thumb",
         100,
         {{Step::Press, 30}, {Step::Release, 30}},
         {{SB_PAGELEFT, 100}, {SB_ENDSCROLL, 100}}},
        {"thumb drag",
         100,
         {{Step::Press, 65}, {Step::Move, 75}, {Step::Move, 90}, {Step::Release, 90}},
         {{SB_THUMBTRACK, 100},
          {SB_THUMBTRACK, 124},
          {SB_THUMBTRACK, 159},
          {SB_THUMBPOSITION, 159},
          {SB_ENDSCROLL, 100}}},
        {"thumb dragged past the end",
         100,
         {{Step::Press, 65}, {Step::Move, 200}, {Step::Release, 200}},
         {{SB_THUMBTRACK, 100},
          {SB_THUMBTRACK, 256},
          {SB_THUMBPOSITION, 256},
          {SB_ENDSCROLL, 100}}},
        // The pointer may stray 2 bar thicknesses (40 pixels) beyond the bar's ends and 8
        // (160 pixels) to either side; further away the thumb returns to where it began and
        // reports the position its place there stands for: 101 for 100 (x 60 of the bar).
        {"thumb dragged too far beyond the end returns",
         100,
         {{Step::Press, 65}, {Step::Move, 90}, {Step::Move, 201}, {Step::Release, 201}},
         {{SB_THUMBTRACK, 100},
          {SB_THUMBTRACK, 159},
          {SB_THUMBTRACK, 101},
          {SB_THUMBPOSITION, 101},
          {SB_ENDSCROLL, 100}}},
        {"thumb dragged along and then far below returns",
         100,
         {{Step::Press, 65},
          {Step::Move, 90, 179},
          {Step::Move, 90, 180},
          {Step::Release, 90, 250}},
         {{SB_THUMBTRACK, 100},
          {SB_THUMBTRACK, 159},
          {SB_THUMBTRACK, 101},
          {SB_THUMBPOSITION, 101},
          {SB_ENDSCROLL, 100}}},
        {"thumb dragged far above and back follows the pointer again",
         100,
         {{Step::Press, 65},
          {Step::Move, 90, -161},
          {Step::Move, 90, -160},
          {Step::Release, 90, -160}},
         {{SB_THUMBTRACK, 100},
          {SB_THUMBTRACK, 101},
          {SB_THUMBTRACK, 159},
          {SB_THUMBPOSITION, 159},
          {SB_ENDSCROLL, 100}}},
        {"thumb released far away without a move first",
         100,
         {{Step::Press, 65}, {Step::Move, 90}, {Step::Release, -41}},
         {{SB_THUMBTRACK, 100},
          {SB_THUMBTRACK, 159},
          {SB_THUMBPOSITION, 101},
          {SB_ENDSCROLL, 100}}},
        {"thumb at the start dragged far below returns to the start",
         1,
         {{Step::Press, 20}, {Step::Move, 60}, {Step::Move, 60, 180}, {Step::Release, 60, 180}},
         {{SB_THUMBTRACK, 1},
          {SB_THUMBTRACK, 94},
          {SB_THUMBTRACK, 1},
          {SB_THUMBPOSITION, 1},
          {SB_ENDSCROLL, 1}}},
        {"thumb pressed and released in place",
         100,
         {{Step::Press, 65}, {Step::Release, 65}},
         {{SB_THUMBTRACK, 100}, {SB_THUMBPOSITION, 100}, {SB_ENDSCROLL, 100}}},
        {"arrow held",
         100,
         {{Step::Press, 150}, {Step::Repeat}, {Step::Repeat}, {Step::Release, 150}},
         {{SB_LINERIGHT, 100}, {SB_LINERIGHT, 100}, {SB_LINERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"arrow held, pointer moved off it and back",
         100,
         {{Step::Press, 150},
          {Step::Move, 100},
          {Step::Repeat},
          {Step::Move, 150},
          {Step::Repeat},
          {Step::Release, 150}},
         {{SB_LINERIGHT, 100}, {SB_LINERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"release away from the arrow still ends the scroll",
         100,
         {{Step::Press, 5}, {Step::Release, 100, 60}},
         {{SB_LINELEFT, 100}, {SB_ENDSCROLL, 100}}},
        {"trough held repeats",
         100,
         {{Step::Press, 120}, {Step::Repeat}, {Step::Release, 120}},
         {{SB_PAGERIGHT, 100}, {SB_PAGERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"press outside the bar",
         100,
         {{Step::Press, 100, 30}, {Step::Repeat}, {Step::Release, 100, 30}},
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
    b.press(110, 10, notify);
    for (int i = 0; i < 10; ++i)
        b.repeat(notify);
    b.release(110, 10, notify);
    int pages = 0;
    for (const auto& [code, pos] : got)
        pages += code == SB_PAGERIGHT;
    // The thumb starts at 60..76 and moves about 4 pixels a page: at pos 180 it covers
    // 94..110, under the pointer at 110, after the press and seven repeats.
    EXPECT_EQ(pages, 8);
    EXPECT_EQ(got.back().first, SB_ENDSCROLL);
}

// The colour dialog sets the range 1 to 256 in answer to the first request of a fresh bar
// (0 to 100, position 0): pressed on its thumb and released in place, the bar reports a
// position of the range it has by then.
TEST(ScrollBar, ThumbReleasedInPlaceReportsAPositionOfTheRangeSetMeanwhile) {
    ScrollBar b;
    b.resize(161, 20, false);
    Requests got;
    const ScrollBar::Notify notify = [&](int code, int pos) {
        got.emplace_back(code, pos);
        b.set_range(1, 256);
        b.set_pos(100);
    };
    b.press(20, 10, notify); // the thumb of position 0 covers x 17..33
    b.release(20, 10, notify);
    EXPECT_EQ(got, (Requests{{SB_THUMBTRACK, 0}, {SB_THUMBPOSITION, 1}, {SB_ENDSCROLL, 100}}));
}

TEST(ScrollBar, RangeAndPositionAreKeptInOrder) {
    ScrollBar b;
    b.resize(161, 20, false);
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
