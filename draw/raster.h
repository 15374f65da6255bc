// shapeloom's own raster primitives. Every pixel goes through setpixel into the device
// context of ps1, in that DC's current mix mode; nothing here clips or sets the mix mode.
// The exact order and multiplicity of the plotted pixels matter: the rubber band is drawn in
// XOR mode, where a pixel plotted twice keeps its former colour.
#pragma once

#include <windows.h>

#include <cstdint>

// Drawing state shared by all drawing code. Colours are packed with red in the low byte.
extern std::uint32_t col;  // the colour setpixel plots
extern std::uint32_t lcol; // the one save slot for col
extern PAINTSTRUCT ps1;    // the paint record of the current drawing target

// One SetPixel on ps1.hdc in col.
void setpixel(int x, int y);
// Both endpoints included, except at exactly 45 degrees, where the run is shifted one pixel
// along the minor axis: (0,0)-(3,3) plots (0,1) (1,2) (2,3) (3,4). A zero-length line plots
// nothing. Every pixel of a line is plotted once.
void drawline(int x1, int y1, int x2, int y2);
// The x-major and y-major halves of drawline, which calls them with |dy| <= |dx| and
// |dy| > |dx| respectively. Called otherwise they still finish and step at most once a pixel.
void drawxline(int x1, int y1, int x2, int y2);
void drawyline(int x1, int y1, int x2, int y2);
// Circle outline: eight points per step; points on the axes, and those of a step where x
// equals y, are plotted twice. Radius 0 plots the centre eight times.
void drawcircle(int x0, int y0, int r);
// Axis-parallel ellipse outline with half-axes rx and ry (up to 65535), four points per step;
// points with x or y offset 0 are plotted twice. rx = ry = 0 plots nothing.
void drawellipse(int x0, int y0, int rx, int ry);
// Solid rectangle from column x1 to x2 and row y1 to y2 in colour c, as one vertical line per
// column (so nothing at all when y1 == y2); col is left as it was.
void FillRect(int x1, int x2, int y1, int y2, std::uint32_t c);
// Paints the 351 x 201 block at the top left black, in the current mix mode.
void cls();
