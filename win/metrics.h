// The classic Win32 metrics the stand-in draws with (documented in docs/shapeloom-geometry.md).
#pragma once

#include "win/surface.h"

namespace win::metrics {

// A sizing frame (WS_THICKFRAME): 4 pixels each side.
inline constexpr int kFrame = 4;
// A dialog frame (DS_MODALFRAME / WS_DLGFRAME): 3 pixels each side.
inline constexpr int kDlgFrame = 3;
// A caption: an 18-pixel bar and a 1-pixel line below it.
inline constexpr int kCaptionBar = 18;
inline constexpr int kCaption = kCaptionBar + 1;
// A one-line menu bar.
inline constexpr int kMenuBar = 19;
// The close box on a caption: 16 x 14, 2 pixels from the top and right of the bar.
inline constexpr int kCloseWidth = 16, kCloseHeight = 14;
// The system font: 8 x 16 cells; its baseline under row 12.
inline constexpr int kCharWidth = 8, kCharHeight = 16, kAscent = 12;
// Scroll bar controls: the arrow buttons and the thumb of a horizontal bar are this wide
// (SM_CXHSCROLL, SM_CXHTHUMB), those of a vertical bar this tall, whatever the bar's breadth.
inline constexpr int kScrollArrow = 17, kScrollThumb = 17;
// Menu layout: bar items padded 8 pixels each side, popup items 19 pixels tall with the text
// 18 pixels from the item's left (room for the check mark), separators 9 pixels tall.
inline constexpr int kBarPad = 8;
inline constexpr int kItemHeight = 19, kSeparatorHeight = 9;
inline constexpr int kItemTextLeft = 18, kItemGap = 16, kItemRight = 16;
inline constexpr int kPopupBorder = 3;
// Scroll bar auto-repeat: the first repeat after 200 ms, then every 50 ms.
inline constexpr int kRepeatDelayMs = 200, kRepeatPeriodMs = 50;
// Key repeat at the keyboard delay and speed Windows starts with (settings 1 and 31): the
// first repeat 500 ms after the press, then 30 a second (microseconds).
inline constexpr long long kKeyRepeatDelayUs = 500'000, kKeyRepeatPeriodUs = 1'000'000 / 30;

} // namespace win::metrics
