// The BGI graphics operations the DOS programs call, on the stand-in's EGA (640 x 350,
// 16 colours, two pages). Coordinates are pixels, x right, y down, counted from the
// viewport's top left corner; drawing goes to the active page, clipped to the viewport; the
// visual page is what the window shows. A colour number counts with its low four bits.
// If initialisation failed, every operation that needs the driver (all but initgraph,
// graphresult and setpalette) writes "\nBGI Error: Graphics not initialized (use
// 'initgraph')\n\n" to standard error and ends the program with exit status 255.
#pragma once

enum graphics_drivers { DETECT = 0, EGA = 3 };
enum graphics_modes { EGALO = 0, EGAHI = 1 };
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1 };
enum fill_patterns { EMPTY_FILL = 0, SOLID_FILL = 1 };

// Starts graphics: EGA / EGAHI (DETECT chooses them), driver looked for in `path` ("" for
// the current directory; the stand-in needs no driver file). Succeeds whenever the host can
// show a screen: both pages blank, colour 15, solid fill in colour 15, default palette,
// full-screen clipping viewport, page 0 active and shown, the text cursor at the top left.
void initgraph(int* driver, int* mode, const char* path);
// 0 after a successful initgraph, -1 before or after a failed one.
int graphresult();

// Entry 0..15 takes the six-bit `value` at once (higher bits ignored: 64 shows black).
void setpalette(int entry, int value);
// `color` 0..15: palette entry 0 takes entry `color`'s value. Other values have no effect.
void setbkcolor(int color);
// The colour of later lines, rectangles and circles; getcolor returns it as given.
void setcolor(int color);
int getcolor();

// Solid lines one pixel wide (Bresenham, the same pixels in either direction), clipped
// exactly for any end points; lineto draws from the current position and moves it there.
void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void lineto(int x, int y);
void rectangle(int left, int top, int right, int bottom);
// A midpoint circle; radius 0 is one pixel, a negative radius draws nothing.
void circle(int x, int y, int radius);
// Nothing is drawn outside the viewport.
void putpixel(int x, int y, int color);
// The colour number on the active page; 0 off the screen.
unsigned getpixel(int x, int y);

// EMPTY_FILL fills with colour 0, SOLID_FILL with `color`; other patterns are ignored.
void setfillstyle(int pattern, int color);
// Fills the area around (x, y) bounded by colour `border` (and the viewport) with the fill.
void floodfill(int x, int y, int border);

// A rectangle on the screen (bounds included) becomes the viewport; the current position
// goes to its top left. Others are ignored.
void setviewport(int left, int top, int right, int bottom, int clip);
// Fills the viewport with colour 0 and moves the current position to its top left.
void clearviewport();

// Page 0 or 1; other numbers are ignored.
void setactivepage(int page);
void setvisualpage(int page);

// Bytes of a getimage buffer for the rectangle (bounds included, corners in either order);
// 0 for a rectangle larger than the screen, which getimage does not capture.
unsigned imagesize(int left, int top, int right, int bottom);
// Copies the rectangle from the active page (pixels off the screen read as 0).
void getimage(int left, int top, int right, int bottom, void* bitmap);
// Puts an image with its top left at (left, top): COPY_PUT replaces, XOR_PUT combines by
// exclusive or (so putting it twice restores the page). The screen's limits apply, not the
// viewport's: the image is skipped unless it lies within columns 0 to 639 with its top row
// on the screen, and rows below row 349 are cut.
void putimage(int left, int top, const void* bitmap, int op);
