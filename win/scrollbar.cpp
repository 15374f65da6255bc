/*
 * Turns pointer input into scroll requests, working out the geometry afresh from size, range and
 * position on each query instead of storing it. A press picks a part by hit-testing and holds it;
 * moves, repeats and the release then act on that held part, and requests leave through the
 * caller's callback. A drag runs on its own position beside the real one, using a pair of mappings
 * between positions and thumb pixels. An owner that answers a request with set_pos thereby changes
 * what the next hit-test or repeat sees.
 */
#include "win/scrollbar.h"

#include <algorithm>

#include "win/metrics.h"
#include "win_user.h"

namespace win {

void ScrollBar::resize(int width, int height, bool vertical) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    vertical_ = vertical;
}

void ScrollBar::set_range(int min, int max) {
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    pos_ = std::clamp(pos_, min_, max_);
    // A thumb being dragged holds a position of the new range too, so that the release reports
    // one even when the owner sets the range in answer to the press.
    track_pos_ = std::clamp(track_pos_, min_, max_);
    origin_ = std::clamp(origin_, min_, max_);
}

int ScrollBar::set_pos(int pos) {
    const int old = pos_;
    // During a drag this does not move the shown thumb, which layout places by track_pos_ until
    // the release.
    pos_ = std::clamp(pos, min_, max_);
    return old;
}

ScrollBar::Layout ScrollBar::layout() const {
    Layout l;
    l.length = vertical_ ? height_ : width_;
    l.breadth = vertical_ ? width_ : height_;
    // Arrow buttons of the system's size, unless the bar is too short for two of them; the
    // thumb too, when it fits with room to move.
    l.arrow = std::min(metrics::kScrollArrow, l.length / 2);
    l.track_begin = l.arrow;
    l.track_end = l.length - l.arrow;
    const int track = l.track_end - l.track_begin;
    l.thumb_len = track > metrics::kScrollThumb ? metrics::kScrollThumb : 0;
    if (l.thumb_len)
        l.thumb_begin = thumb_begin_for(held_ == Part::Thumb ? track_pos_ : pos_, l);
    return l;
}

int ScrollBar::thumb_begin_for(int pos, const Layout& l) const {
    const int travel = l.track_end - l.track_begin - l.thumb_len;
    if (max_ == min_ || travel <= 0)
        return l.track_begin;
    // Rounded to the nearest pixel, as Win32 places it.
    const long long range = static_cast<long long>(max_) - min_;
    // With travel 50 and range 0 to 100, position 33 lands (1650 + 50) / 100 = 17 pixels into the
    // trough.
    return l.track_begin +
           static_cast<int>((static_cast<long long>(pos - min_) * travel + range / 2) / range);
}

int ScrollBar::pos_for_thumb(int begin, const Layout& l) const {
    const int travel = l.track_end - l.track_begin - l.thumb_len;
    if (travel <= 0)
        return min_;
    // A thumb pulled past either end of the trough stops there and yields exactly min_ or max_.
    const int offset = std::clamp(begin - l.track_begin, 0, travel);
    // Not an exact inverse of thumb_begin_for when positions share a pixel: with travel 50 and
    // range 0 to 100, offset 17 reads back as (1700 + 25) / 50 = 34, though 33 is drawn there too.
    return min_ +
           static_cast<int>((static_cast<long long>(offset) * (max_ - min_) + travel / 2) / travel);
}

ScrollBar::Part ScrollBar::hit(int x, int y) const {
    const Layout l = layout();
    const int a = along(x, y), c = across(x, y);
    if (c < 0 || c >= l.breadth || a < 0 || a >= l.length)
        return Part::None;
    if (a < l.track_begin)
        return Part::LineLeft;
    if (a >= l.track_end)
        return Part::LineRight;
    // Without a thumb the trough has no page sides, so only the arrows respond.
    if (l.thumb_len == 0)
        return Part::None;
    if (a < l.thumb_begin)
        return Part::PageLeft;
    if (a >= l.thumb_begin + l.thumb_len)
        return Part::PageRight;
    return Part::Thumb;
}

int ScrollBar::request(Part p) const {
    switch (p) {
    case Part::LineLeft:
        return SB_LINELEFT;
    case Part::LineRight:
        return SB_LINERIGHT;
    case Part::PageLeft:
        return SB_PAGELEFT;
    case Part::PageRight:
        return SB_PAGERIGHT;
    default:
        return SB_ENDSCROLL;
    }
}

bool ScrollBar::press(int x, int y, const Notify& notify) {
    if (held_ != Part::None)
        return false;
    const Part p = hit(x, y);
    if (p == Part::None)
        return false;
    held_ = p;
    px_ = x;
    py_ = y;
    if (p == Part::Thumb) {
        // Must precede the layout() call below: held_ is already Thumb, so the thumb is placed by
        // track_pos_, and a value left from an earlier drag would falsify grab_.
        track_pos_ = origin_ = pos_;
        grab_ = along(x, y) - layout().thumb_begin;
        notify(SB_THUMBTRACK, track_pos_);
    } else {
        notify(request(p), pos_);
    }
    return true;
}

void ScrollBar::move(int x, int y, const Notify& notify) {
    if (held_ == Part::None)
        return;
    px_ = x;
    py_ = y;
    if (held_ == Part::Thumb) {
        const Layout l = layout();
        // Subtracting grab_ turns the pointer into the thumb's leading edge, so the thumb does not
        // jump to the pointer when the drag starts.
        track_pos_ = near(x, y, l) ? pos_for_thumb(along(x, y) - grab_, l) : returned(l);
        notify(SB_THUMBTRACK, track_pos_);
    }
}

void ScrollBar::release(int x, int y, const Notify& notify) {
    if (held_ == Part::None)
        return;
    px_ = x;
    py_ = y;
    const Part was = held_;
    const Layout l = layout();
    // The release point only decides whether the drag counts as strayed; otherwise the position of
    // the last move stands.
    const int tracked = was == Part::Thumb && !near(x, y, l) ? returned(l) : track_pos_;
    // Cleared before the callbacks, so that an owner who redraws from them sees the thumb at pos_
    // and no tracking.
    held_ = Part::None;
    if (was == Part::Thumb)
        notify(SB_THUMBPOSITION, tracked);
    // Reads pos_ after the previous callback, so it carries a position the owner has just set.
    notify(SB_ENDSCROLL, pos_);
}

int ScrollBar::returned(const Layout& l) const {
    return pos_for_thumb(thumb_begin_for(origin_, l), l);
}

bool ScrollBar::near(int x, int y, const Layout& l) const {
    // 64-bit: a host may report any int position.
    const long long a = along(x, y), c = across(x, y);
    const long long end = static_cast<long long>(kSnapAlong) * l.breadth,
                    side = static_cast<long long>(kSnapAcross) * l.breadth;
    // For a breadth of 16, the pointer may be 32 pixels before the bar's start and 128 to its
    // side.
    return a >= -end && a < l.length + end && c >= -side && c < l.breadth + side;
}

bool ScrollBar::held_shown() const {
    if (held_ == Part::None || held_ == Part::Thumb)
        return held_ == Part::Thumb;
    return hit(px_, py_) == held_;
}

// Hit-testing uses the current pos_, so paging stops once the owner has moved the thumb onto or
// past the pointer.
void ScrollBar::repeat(const Notify& notify) {
    if (!repeats())
        return;
    // A page request repeats only while the thumb has not yet reached the pointer.
    if (hit(px_, py_) == held_)
        notify(request(held_), pos_);
}

} // namespace win
