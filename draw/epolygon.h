// Polygons of shapeloom: the two the user enters and the morph that moves one onto the other.
#pragma once

#include <cstdint>
#include <memory>

struct Epoint {
    std::int32_t x;
    std::int32_t y;
};

// A polygon that owns its point array. No copies: assignment copies points only.
class Epolygon {
public:
    int n;             // points in use; at construction, the points allocated
    std::uint32_t col; // the colour the polygon was entered with, red in the low byte
    std::unique_ptr<Epoint[]> pnts;

    // Room for n points (a negative n counts as 0). If there is no memory for them, says
    // "oh! I'm sorry there is not enough memory" on standard error and exits with status 1.
    explicit Epolygon(int n);
    Epolygon(const Epolygon&) = delete;

    // Copies p's n points into this polygon's array; n and col stay as they are. When this
    // polygon's n is smaller than p's, says "operator= error" on standard error and copies
    // only the first n points.
    Epolygon& operator=(const Epolygon& p);
};

// The first polygon and the second (the morph's target), room for 150 points each.
extern Epolygon fpol;
extern Epolygon epol;

// The outline in col and the current mix mode: the closing edge p[0]-p[n-1] first, then
// p[0]-p[1], ..., p[n-2]-p[n-1]. Nothing below 3 points.
void drawpolygon(const Epolygon& p);

// Moves p1 onto p2 in n steps (n + 1 frames, each erasing the one before in XOR mode) while
// the colour runs from col1 to col2, pausing del / 20000 ms after each frame. Returns 0 and
// draws nothing when the polygons' counts differ or n < 1; otherwise 1. col and the copy mode
// are restored at the end.
int Morph(Epolygon& p1, Epolygon& p2, std::uint32_t col1, std::uint32_t col2, int n, long del);
