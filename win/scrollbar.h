// The behaviour of a scroll bar control, apart from its window: geometry (arrows, trough,
// thumb), hit-testing, and the requests that mouse input turns into. The control never moves
// its own position: only set_pos does. While the thumb is dragged it is shown where the
// pointer holds it, and jumps to the position on release. A pointer that strays too far from
// the bar while dragging (kSnapAlong / kSnapAcross bar thicknesses beyond its ends / sides)
// returns the thumb to where the drag began, until the pointer comes back; released there, the
// bar reports the position of that place.
#pragma once

#include <functional>

namespace win {

class ScrollBar {
public:
    enum class Part { None, LineLeft, LineRight, PageLeft, PageRight, Thumb };
    struct Layout {
        int length = 0, breadth = 0; // along and across the bar
        int arrow = 0;               // each arrow button is arrow long, breadth across
        int track_begin = 0, track_end = 0;
        int thumb_begin = 0, thumb_len = 0; // thumb_len 0: no thumb
    };
    // A request (SB_LINELEFT ... SB_ENDSCROLL) and the thumb position it carries.
    using Notify = std::function<void(int code, int pos)>;
    // How far the pointer may stray from a dragged thumb's bar, in bar thicknesses: beyond the
    // ends of the bar, and to either side of it (as Win32 does, to the pixel under Wine 8).
    static constexpr int kSnapAlong = 2, kSnapAcross = 8;

    void resize(int width, int height, bool vertical);
    // A reversed range is taken in order; the position, and that of a dragged thumb, are kept
    // within the range.
    void set_range(int min, int max);
    // Returns the previous position; the new one is kept within the range.
    int set_pos(int pos);
    int pos() const { return pos_; }
    int min() const { return min_; }
    int max() const { return max_; }
    bool vertical() const { return vertical_; }

    Layout layout() const;
    Part hit(int x, int y) const;

    // Mouse input in the control's client coordinates. A press on an arrow or in the trough
    // sends its request at once; the timer calls repeat() while the button stays down.
    // Returns whether the press started tracking (false outside the bar's parts).
    bool press(int x, int y, const Notify& notify);
    void move(int x, int y, const Notify& notify);
    void release(int x, int y, const Notify& notify);
    // One auto-repeat step: the held arrow's request while the pointer stays on it, the page
    // request while the pointer stays in the trough beyond the thumb.
    void repeat(const Notify& notify);

    bool tracking() const { return held_ != Part::None; }
    bool repeats() const { return held_ != Part::None && held_ != Part::Thumb; }
    Part held() const { return held_; }
    // Whether the held part shows pressed: the pointer is on it.
    bool held_shown() const;

private:
    int along(int x, int y) const { return vertical_ ? y : x; }
    int across(int x, int y) const { return vertical_ ? x : y; }
    int thumb_begin_for(int pos, const Layout& l) const;
    int pos_for_thumb(int begin, const Layout& l) const;
    int request(Part p) const;
    // Whether (x, y) is close enough to the bar for a dragged thumb to follow it.
    bool near(int x, int y, const Layout& l) const;
    // The position a thumb returned to where its drag began reports: the one its place there
    // stands for, as Win32 reads it back from the pixels (the position at the press, or the
    // nearest one to it that the thumb's pixel shows).
    int returned(const Layout& l) const;

    int width_ = 0, height_ = 0;
    bool vertical_ = false;
    int min_ = 0, max_ = 100, pos_ = 0;
    Part held_ = Part::None;
    int px_ = 0, py_ = 0; // the pointer while tracking
    int grab_ = 0;        // pointer offset into the dragged thumb
    int track_pos_ = 0;   // the dragged thumb's position
    int origin_ = 0;      // the position where the drag began
};

} // namespace win
