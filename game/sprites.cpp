#include "game/sprites.h"

#include "game/globals.h"

#include <cstdlib>
#include <graphics.h>

namespace {

// Captures the rectangle of extent (w, h) at (left, top) of the hidden page and blanks it
// again, so the next picture starts on a clean corner.
void* capture(int16_t left, int16_t top, int16_t w, int16_t h) {
    size = imagesize(left, top, left + w, top + h);
    void* image = malloc(size);
    getimage(left, top, left + w, top + h, image);
    putimage(left, top, image, XOR_PUT);
    return image;
}

void set_type(int16_t k, int16_t airc, int16_t airlives, int16_t airwidth, int16_t airhight) {
    mvs[k].airc = airc;
    mvs[k].airscore = 10;
    mvs[k].airlives = airlives;
    mvs[k].airwidth = airwidth;
    mvs[k].airhight = airhight;
}

// A craft pointing upwards, nose at (110, 100), filled light red.
void draw_vert() {
    setcolor(15);
    moveto(110, 100);
    lineto(112, 102);
    lineto(118, 106);
    lineto(120, 109);
    lineto(112, 106);
    lineto(110, 110);
    lineto(108, 106);
    lineto(100, 109);
    lineto(102, 106);
    lineto(108, 102);
    lineto(110, 100);
    setfillstyle(SOLID_FILL, 12);
    floodfill(110, 105, 15);
}

// Three white strokes, the middle one the tallest.
void draw_tir() {
    setcolor(15);
    for (int16_t i = -1; i <= 1; i++)
        line(105 + i, 100 + 3 * abs(i), 105 + i, 101 + tiry);
}

// Type 0: a star of coloured lines through the centre of its square, clipped to it.
void draw_star(int16_t w, int16_t h) {
    setviewport(100, 100, 100 + w, 100 + h, 1);
    for (int16_t j = -10 * w; j < 10 * w; j += 2) {
        setcolor(abs(j + 1) % 10);
        line(j, 0, w - j, h);
    }
    setviewport(0, 0, maxx - 1, maxy - 1, 1);
}

// Type 1: a brown hull with a white and a green triangle.
void draw_ship(int16_t w, int16_t h) {
    clearviewport();
    setcolor(6);
    moveto(100, 107);
    lineto(105, 100 + h);
    lineto(96 + w, 100 + h);
    lineto(100 + w, 109);
    lineto(100, 107);
    setfillstyle(SOLID_FILL, 6);
    floodfill(104, 108, 6);
    setcolor(15);
    moveto(112, 107);
    lineto(112, 103);
    lineto(125, 108);
    lineto(112, 107);
    setfillstyle(SOLID_FILL, 15);
    floodfill(117, 106, 15);
    setcolor(2);
    moveto(112, 107);
    lineto(112, 100);
    lineto(100, 106);
    lineto(112, 107);
    setfillstyle(SOLID_FILL, 2);
    floodfill(107, 106, 2);
}

// Types 2 to 5: white rings of radii 0 to 5.
void draw_rings() {
    for (int16_t j = 0; j <= 24; j++)
        circle(105, 105, j % 6);
}

// Type 6: a yellow square built of nested rectangles.
void draw_block() {
    setcolor(14);
    for (int16_t i = 0; i <= 49; i++)
        rectangle(100, 100, 100 + i, 100 + i);
}

} // namespace

void full_air_tir_vert() {
    set_type(0, 0, 1, 10, 10);
    set_type(1, 5, 1, 25, 14);
    set_type(2, 10, 1, 10, 10);
    set_type(3, 15, 1, 10, 10);
    set_type(4, 20, 1, 10, 10);
    set_type(5, 60, 1, 10, 10);
    set_type(6, 0, 300, 50, 30);
    vertx = 20;
    verty = 10;

    draw_vert();
    vert = capture(100, 100, vertx, verty);

    tirx = 3;
    tiry = 5;
    draw_tir();
    tir = capture(104, 100, tirx, tiry); // the bottom row of the strokes stays outside

    for (int16_t k = 0; k < movingsnum - 1; k++) {
        int16_t w = mvs[k].airwidth;
        int16_t h = mvs[k].airhight;
        if (k != 0)
            setcolor(15);
        if (k == 0)
            draw_star(w, h);
        else if (k == 1)
            draw_ship(w, h);
        else
            draw_rings();
        mvs[k].air = capture(100, 100, w, h);
    }

    int16_t k = movingsnum - 1;
    draw_block();
    mvs[k].air = capture(100, 100, mvs[k].airwidth, mvs[k].airhight);
}
