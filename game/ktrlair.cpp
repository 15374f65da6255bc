#include "game/ktrlair.h"

#include "game/globals.h"

#include <conio.h>
#include <graphics.h>

namespace rnd {

uint32_t seed = 1;

int16_t rand() {
    seed = seed * 22695477u + 1u;
    return static_cast<int16_t>((seed >> 16) & 0x7FFF);
}

int16_t random(int16_t n) {
    return static_cast<int16_t>(static_cast<int32_t>(rand()) * n / 32768);
}

int16_t random1(int16_t) {
    return 0;
}

} // namespace rnd

void add_moving(int16_t i) {
    int16_t type, x, y;
    int16_t k = rnd::random(3);
    if (k <= 1.5) {
        // From the top; type 0 is rare, type 6 comes twice as often as the others.
        int16_t t = rnd::random(movingsnum * 100) + 95;
        type = t / 100;
        if (type >= movingsnum)
            type = type - 1;
        x = rnd::random(maxx);
        y = 0;
    } else {
        // From the right edge, at a height weighted towards the middle.
        type = rnd::random(movingsnum);
        x = maxx;
        y = rnd::random(maxy / 2);
        y = y + rnd::random(maxy / 2);
    }
    usedair[i][AIR_TYPE] = type;
    usedair[i][AIR_X] = x;
    usedair[i][AIR_Y] = y;
    usedair[i][AIR_LIVES] = mvs[type].airlives;
    usedair[i][AIR_WORTH] = mvs[type].airscore;
    putimage(x, y, mvs[type].air, XOR_PUT);
}

void update_movings() {
    if (mostbeadded != 0) {
        add_moving(inuseairs);
        inuseairs = inuseairs + 1;
        mostbeadded = mostbeadded - 1;
    }
    for (int16_t i = 0; i < inuseairs; i++) {
        int16_t* a = usedair[i];
        const movings& m = mvs[a[AIR_TYPE]];
        putimage(a[AIR_X], a[AIR_Y], m.air, XOR_PUT);
        a[AIR_X] = a[AIR_X] - m.airc;
        if (a[AIR_X] <= 0 || a[AIR_Y] >= maxy) {
            delair(i);
            continue;
        }
        int16_t y2 = a[AIR_Y] + downspeed[0];
        if (y2 >= maxy) {
            delair(i);
            continue;
        }
        a[AIR_Y] = y2;
        putimage(a[AIR_X], a[AIR_Y], m.air, XOR_PUT);
        // After a removal the aircraft that moved into row i waits for the next step.
    }
}

void delair(int16_t i) {
    inuseairs = inuseairs - 1;
    for (int16_t j = i; j < inuseairs; j++)
        for (int16_t c = 0; c < 5; c++)
            usedair[j][c] = usedair[j + 1][c];
    if (inuseairs <= 2)
        mostbeadded = rnd::random1(10) + 2;
}

void next_bkcolor() {
    bkcolor_ = bkcolor_ + 1;
    if (bkcolor_ == 13)
        bkcolor_ = 16;
    if (bkcolor_ == 54)
        bkcolor_ = 56;
    if (bkcolor_ == 63)
        bkcolor_ = 0;
    setpalette(0, bkcolor_);
    setbkcolor(bkcolor_);
}

void check_hit() {
    for (int16_t i = 0; i < inuseairs; i++) {
        int16_t* a = usedair[i];
        const movings& m = mvs[a[AIR_TYPE]];
        int16_t dx = xtir - a[AIR_X];
        if (dx <= m.airwidth - 1 && dx >= -tirx && a[AIR_Y] <= tirp && a[AIR_Y] >= tirp - tirc) {
            a[AIR_LIVES] = a[AIR_LIVES] - 1;
            tirinuse = 0;
            showtir = 0;
            putimage(xtir + 4, tirp, tir, XOR_PUT);
            if (a[AIR_LIVES] == 0 && a[AIR_TYPE] == 0)
                next_bkcolor();
            return; // one shot meets one aircraft at most
        }
        // An aircraft met again after its last life has fewer than none; it is destroyed all
        // the same, else it would fly on until it leaves, never credited.
        if (a[AIR_LIVES] <= 0) {
            putimage(a[AIR_X], a[AIR_Y], m.air, XOR_PUT);
            score = score + m.airscore;
            gotoxy(2, 12);
            cprintf("%d", score);
            delair(i);
            gotoxy(1, 25);
            cprintf("%d", i);
            // The aircraft that moved into row i is looked at in the next test.
        }
    }
}
