// The BGI graphics operations the DOS programs call, on the stand-in's EGA (640 x 350,
// 16 colours, two pages). Coordinates are pixels, x right, y down; drawing goes to the active
// page, clipped to the viewport; the visual page is what the window shows.
// If initialisation failed, every operation that needs the driver (all but initgraph and
// setpalette) writes the BGI error message and ends the program with exit status 255.
#pragma once

enum graphics_drivers { DETECT = 0, EGA = 3 };
enum graphics_modes { EGALO = 0, EGAHI = 1 };
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1 };
enum fill_patterns { EMPTY_FILL = 0, SOLID_FILL = 1 };

// Starts graphics: EGA / EGAHI, driver looked for in `path` ("" for the current directory).
// Both pages blank, colour 15, default palette, full-screen viewport, page 0 active and shown.
void initgraph(int* driver, int* mode, const char* path);
// 0 after a successful initgraph, -1 before or after a failed one.
int graphresult();

void setpalette(int entry, int value);
void setbkcolor(int color);
void setcolor(int color);
int getcolor();

void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void lineto(int x, int y);
void rectangle(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);
void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);

void setfillstyle(int pattern, int color);
void floodfill(int x, int y, int border);

void setviewport(int left, int top, int right, int bottom, int clip);
void clearviewport();

void setactivepage(int page);
void setvisualpage(int page);

unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);
