// shapeloom end to end: each test plays a script with the real program on the script host and
// compares its screenshots pixel by pixel with what the program's own primitives draw on an
// off-screen surface of the client area's size (692 x 434).
#include "media.h"
#include "playback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/epolygon.h"
#include "draw/raster.h"
#include "win/dc.h"
#include "win/surface.h"

namespace {

constexpr int kWidth = 692, kHeight = 434;
constexpr std::uint32_t kStartColour = 0x646464; // dcol at start-up, COLORREF
// The colour dialog's client area in the main window's (docs/shapeloom-geometry.md).
constexpr int kDlgX = 38, kDlgY = 45;

using Image = Screenshot;

// shapeloom on a script (ScriptRun).
struct Playback : ScriptRun {
    explicit Playback(const std::string& script) : ScriptRun(SHAPELOOM_BIN, script) {}
};

// The expected screen: the client area's black background and what the test draws on it with
// the program's primitives, through the same ps1 and col they use in the program.
class Expected {
public:
    Expected() : surface_(kWidth, kHeight, 0), dc_(surface_, {0, 0, kWidth, kHeight}) {
        ps1.hdc = dc_.handle();
    }
    void colour(std::uint32_t c) { col = c; }
    void xor_mode() { SetROP2(ps1.hdc, R2_XORPEN); }
    void copy_mode() { SetROP2(ps1.hdc, R2_COPYPEN); }
    const win::Surface& surface() const { return surface_; }

private:
    win::Surface surface_;
    win::Dc dc_;
};

// Compares the shot with the expected surface within [x0, x1) x [y0, y1) (default: all),
// reporting the first differences.
void expect_screen(const Image& shot, const Expected& want, RECT area = {0, 0, kWidth, kHeight}) {
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    int bad = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t got = shot.at(x, y), exp = want.surface().at(x, y);
            if (got != exp && ++bad <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got
                              << ", expected " << exp;
        }
    EXPECT_EQ(bad, 0) << "pixels differ";
}

std::string click(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\npress left\nrelease left\n";
}

TEST(Shapes, CircleEllipseAndLineByPressMoveRelease) {
    // Each drag passes an intermediate position, whose rubber band must leave no trace.
    Playback run("key F3\nmove 200 150\npress left\nmove 215 170\nmove 230 190\nrelease left\nshot "
                 "circle.png\n"
                 "key F4\nmove 400 200\npress left\nmove 410 260\nmove 430 240\nrelease left\nshot "
                 "ellipse.png\n"
                 "key F2\nmove 100 300\npress left\nmove 180 320\nmove 160 380\nrelease left\nshot "
                 "line.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected want;
    want.colour(kStartColour);
    drawcircle(200, 150, 50); // a drag of (30, 40): radius 50
    expect_screen(run.shot("circle.png"), want);
    drawellipse(400, 200, 30, 40);
    expect_screen(run.shot("ellipse.png"), want);
    drawline(100, 300, 160, 380);
    expect_screen(run.shot("line.png"), want);
}

TEST(Shapes, ShiftHeldAtReleaseCancels) {
    Playback run(
        "key F3\nmove 100 100\npress left\nmove 130 140\nhold Shift\nrelease left\nrelease Shift\n"
        "move 200 200\nshot cancelled.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    expect_screen(run.shot("cancelled.png"), Expected{});
}

TEST(Shapes, EnterMoveEnterDrawsWithoutTheButton) {
    Playback run(
        "key F2\nmove 50 50\nkey Enter\nmove 90 70\nmove 120 90\nkey Enter\nshot line.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected want;
    want.colour(kStartColour);
    drawline(50, 50, 120, 90);
    expect_screen(run.shot("line.png"), want);
}

TEST(Shapes, ADragOffTheEdgeLeavesTheRubberBandWhereThePointerLeft) {
    // The main window never captures the mouse: beyond the left edge it sees no move and not
    // the release, and the next click inside commits the shape to that click's position.
    Playback run("key F2\nmove 100 100\npress left\nmove 40 120\nmove -20 130\nmove -300 140\n"
                 "release left\nshot outside.png\n" +
                 click(200, 300) + "shot committed.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected band;
    band.colour(kStartColour);
    band.xor_mode();
    drawline(100, 100, 40, 120);
    expect_screen(run.shot("outside.png"), band);
    Expected line;
    line.colour(kStartColour);
    drawline(100, 100, 200, 300);
    expect_screen(run.shot("committed.png"), line);
}

// Draws polygon points as the program's outline does: once, in exclusive-or mode.
void xor_polygon(Expected& want, std::initializer_list<Epoint> pts, std::uint32_t c) {
    Epolygon p(static_cast<int>(pts.size()));
    int i = 0;
    for (const Epoint& e : pts)
        p.pnts[i++] = e;
    want.colour(c);
    want.xor_mode();
    drawpolygon(p);
    want.copy_mode();
}

TEST(Polygons, ThreeClicksInFirstPolygonModeShowATriangle) {
    // 1st Polygon chosen with the mouse from the menu bar: Draw, then its fifth row.
    Playback run("move 20 -10\npress left\nrelease left\nmove 40 87\npress left\nrelease left\n" +
                 click(100, 100) + click(200, 110) + click(150, 220) + "shot triangle.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected want;
    xor_polygon(want, {{100, 100}, {200, 110}, {150, 220}}, kStartColour);
    expect_screen(run.shot("triangle.png"), want);
}

TEST(Polygons, TheHundredFiftiethAndLaterClicksAddNoPoint) {
    // 152 clicks on a spiral: only the first 149 become points.
    std::vector<Epoint> pts;
    std::string clicks;
    for (int i = 0; i < 152; ++i) {
        const Epoint p{346 + (i % 2 ? 1 : -1) * (20 + i), 217 + (i % 4 < 2 ? 1 : -1) * (10 + i)};
        pts.push_back(p);
        clicks += click(p.x, p.y);
    }
    Playback run("key Alt+D\nkey 1\n" + clicks + "shot polygon.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected want;
    Epolygon p(149);
    for (int i = 0; i < 149; ++i)
        p.pnts[i] = pts[static_cast<std::size_t>(i)];
    want.colour(kStartColour);
    want.xor_mode();
    drawpolygon(p);
    expect_screen(run.shot("polygon.png"), want);
}

TEST(Polygons, PlayMorphsTheFirstOntoTheSecondAndAlternates) {
    const std::string first = click(100, 100) + click(200, 100) + click(150, 200);
    const std::string second = click(400, 300) + click(500, 320) + click(450, 400);
    // Keyboard access: Alt+D opens Draw, the digit chooses the item; the right button ends
    // each entry so that Play is enabled again. Play shares its mnemonic with Ellipse: the
    // first P highlights Ellipse, the second Play, and Enter chooses it.
    Playback run("key Alt+D\nkey 1\n" + first + "press right\nrelease right\nkey Alt+D\nkey 2\n" +
                 second +
                 "press right\nrelease right\nshot both.png\nkey Alt+D\nkey P\nkey P\nkey "
                 "Enter\nwait 2000\nshot after1.png\n"
                 "key Alt+D\nkey P\nkey P\nkey Enter\nwait 2000\nshot after2.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected want;
    xor_polygon(want, {{100, 100}, {200, 100}, {150, 200}}, kStartColour);
    xor_polygon(want, {{400, 300}, {500, 320}, {450, 400}}, kStartColour);
    expect_screen(run.shot("both.png"), want);
    expect_screen(run.shot("after1.png"), Expected{});
    expect_screen(run.shot("after2.png"), want);
}

TEST(ColourDialog, RedRightArrowThenAShapeInTheNewColour) {
    // The red bar's right arrow: the dialog's client area starts at (38, 45) in the main
    // window, the bar at (48, 3) in it, 161 x 20 with 17-pixel arrows.
    Playback run("key Alt+O\nkey C\n" + click(kDlgX + 48 + 161 - 9, kDlgY + 3 + 10) +
                 "shot dialog.png\nkey Esc\n" + click(600, 20) +
                 "key F3\nmove 300 250\npress left\nmove 330 290\nrelease left\nshot circle.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    // One click: line right, then end of scroll, leaves the red value at 102, channel 101.
    const std::uint32_t red102 = 101 + 256 * 99 + 65536 * 99;
    const Image dialog = run.shot("dialog.png");
    ASSERT_EQ(dialog.width, kWidth);
    for (int y = 4; y <= 23; ++y)
        for (int x = 240; x <= 260; ++x)
            ASSERT_EQ(dialog.at(kDlgX + x, kDlgY + y), win::to_pixel(red102))
                << "swatch pixel " << x << ", " << y;
    Expected want;
    want.colour(red102);
    drawcircle(300, 250, 50);
    expect_screen(run.shot("circle.png"),
                  want); // Escape closed the dialog: its area is black again
}

// The dialog's bars in its client area: x 48, 161 x 20, a 17-pixel thumb travelling 110
// pixels from x 17 of the bar over the range 1 to 256.
constexpr int kBarX = 48, kRedY = 3, kGreenY = 42, kBlueY = 80;
int thumb_for(int value) {
    return 17 + ((value - 1) * 110 + 127) / 255;
}
// Where a shot shows a bar's thumb: its left edge is the one light (0xDFDFDF) column of the
// trough's middle row. -1 when there is none.
int thumb_left(const Image& shot, int bar_y) {
    for (int x = 17; x < 161 - 17; ++x)
        if (shot.at(kDlgX + kBarX + x, kDlgY + bar_y + 10) == 0xDFDFDFu)
            return x;
    return -1;
}

TEST(ColourDialog, TheSwatchShowsAsTheDialogOpensClearOfTheBars) {
    Playback run("key Alt+O\nkey C\nshot dialog.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    const Image shot = run.shot("dialog.png");
    ASSERT_EQ(shot.width, kWidth);
    // The swatch in the start colour, the dialog's face all around it up to the client
    // area's right edge (270 pixels wide), and the frame beyond.
    for (int y = 0; y < 108; ++y)
        for (int x = kBarX + 161; x < 270; ++x) {
            const bool swatch = x >= 240 && x <= 260 && y >= 4 && y <= 23;
            ASSERT_EQ(shot.at(kDlgX + x, kDlgY + y), swatch ? 0x646464u : 0xC0C0C0u)
                << "dialog pixel " << x << ", " << y;
        }
    EXPECT_NE(shot.at(kDlgX + 270 + 2, kDlgY + 10), 0xC0C0C0u) << "the frame's outer edge";
}

TEST(ColourDialog, FreshBarsShowTheStoredValuesAlsoWhenOpenedAgain) {
    // Two page clicks right of the red thumb leave 122 (the thumb shows 121); Escape closes
    // the dialog and the menu opens it again.
    const std::string page = click(kDlgX + kBarX + 120, kDlgY + kRedY + 10);
    Playback run("key Alt+O\nkey C\nshot fresh.png\n" + page + page +
                 "shot paged.png\nkey Esc\nkey Alt+O\nkey C\nshot again.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    const Image fresh = run.shot("fresh.png");
    for (int y : {kRedY, kGreenY, kBlueY})
        EXPECT_EQ(thumb_left(fresh, y), thumb_for(100)) << "bar at " << y;
    EXPECT_EQ(thumb_left(run.shot("paged.png"), kRedY), thumb_for(121));
    const Image again = run.shot("again.png");
    EXPECT_EQ(thumb_left(again, kRedY), thumb_for(122));
    EXPECT_EQ(thumb_left(again, kGreenY), thumb_for(100));
}

TEST(ColourDialog, AThumbDraggedFarFromItsBarReturnsAndKeepsItsValue) {
    // The green thumb dragged 50 pixels right, then 170 below the bar's middle, 10 beyond the
    // 8 bar thicknesses the pointer may stray: released there, the thumb is back where it
    // began and the bar reports the position of that place, 101 for the 100 shown at x 60 of
    // the bar (as Win32 reads it back from the pixels); end of scroll adds one. Dragged as far
    // right again and released one pixel nearer, within reach, it keeps the far position.
    const int tx = kDlgX + kBarX + thumb_for(100) + 8, ty = kDlgY + kGreenY + 10;
    const auto drag = [&](int to_y) {
        return "move " + std::to_string(tx) + " " + std::to_string(ty) + "\npress left\nmove " +
               std::to_string(tx + 50) + " " + std::to_string(ty) + "\nmove " +
               std::to_string(tx + 50) + " " + std::to_string(to_y) + "\nrelease left\n";
    };
    Playback run("key Alt+O\nkey C\n" + drag(ty + 170) + "shot far.png\n" + drag(ty + 169) +
                 "shot near.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    const Image far = run.shot("far.png");
    EXPECT_EQ(thumb_left(far, kGreenY), thumb_for(101));
    EXPECT_EQ(far.at(kDlgX + 250, kDlgY + 10), 0x636563u) << "green 102, channel 101";
    // The thumb shows 101 at the same place: 50 pixels further along is position 217.
    const Image near = run.shot("near.png");
    const int moved = 1 + ((thumb_for(100) + 50 - 17) * 255 + 55) / 110;
    ASSERT_EQ(moved, 217);
    EXPECT_EQ(thumb_left(near, kGreenY), thumb_for(moved));
    EXPECT_EQ(near.at(kDlgX + 250, kDlgY + 10), 0x630063u + (moved << 8))
        << "green " << moved + 1 << ", channel " << moved;
}

TEST(ColourDialog, AHeldArrowKeyMovesTheFocusedBar) {
    // The new dialog gives the keys to the green bar. Right held for a second: the press and
    // 16 repeats (at 500 ms, then every 1/30 s) are 17 line requests, the release end of
    // scroll: 100 + 17 + 1 = 118, channel 117.
    Playback run("key Alt+O\nkey C\nhold Right\nwait 1000\nrelease Right\nshot held.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    const Image shot = run.shot("held.png");
    EXPECT_EQ(shot.at(kDlgX + 250, kDlgY + 10), 0x637563u);
    EXPECT_EQ(thumb_left(shot, kGreenY), thumb_for(117));
}

TEST(ColourDialog, MovingItRepaintsTheUncoveredAreaWithTheBackgroundOnly) {
    // A circle under the dialog and a line beside it; the dialog dragged by its caption from
    // (35, 23) to (335, 293): where it was, only black remains.
    Playback run(
        "key F3\nmove 150 90\npress left\nmove 180 130\nrelease left\n"
        "key F2\nmove 400 50\npress left\nmove 600 100\nrelease left\n"
        "key Alt+O\nkey C\nmove 100 30\npress left\nmove 250 180\nmove 400 300\nrelease left\n"
        "shot moved.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected want;
    want.colour(kStartColour);
    drawline(400, 50, 600, 100);
    const Image shot = run.shot("moved.png");
    expect_screen(shot, want, {0, 0, kWidth, 293});
    expect_screen(shot, want, {0, 293, 335, kHeight});
    EXPECT_EQ(shot.at(338 + 30, 315 + 40), 0xC0C0C0u) << "the dialog's face at its new place";
}

// Where the stand-in departs from Win32 on purpose (docs/shapeloom-geometry.md).
TEST(Deliberate, AClickInTheMainWindowGivesItTheKeysWhileTheDialogStaysOpen) {
    Playback run("key Alt+O\nkey C\n" + click(400, 300) +
                 "key F2\nmove 350 250\npress left\nmove 450 350\nrelease left\nshot "
                 "line.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected want;
    want.colour(kStartColour);
    drawline(350, 250, 450, 350);
    expect_screen(run.shot("line.png"), want, {320, 160, kWidth, kHeight});
}

TEST(Deliberate, SecondPolygonWithTheDialogClosedLeavesTheMainWindowTheKeys) {
    // SetActiveWindow(NULL) changes nothing: F3 still reaches the main window.
    Playback run("key Alt+D\nkey 2\nkey F3\nmove 300 200\npress left\nmove 330 240\nrelease "
                 "left\nshot circle.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected want;
    want.colour(kStartColour);
    drawcircle(300, 200, 50);
    expect_screen(run.shot("circle.png"), want);
}

TEST(Deliberate, ASharedMnemonicStepsThroughItsItemsAndEnterChooses) {
    // P first highlights Ellipse (Elli&pse), a second P Play (&Play); Enter chooses.
    Playback run("key Alt+D\nkey P\nkey Enter\nmove 300 200\npress left\nmove 330 240\n"
                 "release left\nshot ellipse.png\n");
    ASSERT_EQ(run.status(), 0) << run.output();
    Expected want;
    want.colour(kStartColour);
    drawellipse(300, 200, 30, 40);
    expect_screen(run.shot("ellipse.png"), want);
}

TEST(Program, ExitThroughTheMenuEndsWithStatusZero) {
    Playback run("key Alt+D\nkey E\nwait 100\n");
    EXPECT_EQ(run.status(), 0) << run.output();
    EXPECT_EQ(run.output().find("ended before"), std::string::npos) << run.output();
}

TEST(Program, WithoutAScreenItEndsWithStatusOne) {
    const std::string cmd =
        "env -u RETRO_PLAYBACK -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 '" SHAPELOOM_BIN
        "' >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1);
}

} // namespace
