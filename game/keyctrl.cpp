/*
 * Runs the game in passes: the aircraft when due, then the gun, the shot, and last the keyboard. A
 * key only records a gun move in lastc, and vert_step applies it in the next pass. Images are
 * drawn with XOR, so a step must erase at the old position before it changes the coordinates.
 */
#include "game/keyctrl.h"

#include "game/globals.h"
#include "game/keysetup.h"
#include "game/ktrlair.h"

#include <cstdlib>
#include <dos.h>
#include <graphics.h>

void inable_tir() {
    if (tirinuse != 0)
        return;
    tirp = tirinitial;
    showtir = 1;
    xtir = static_cast<int16_t>(vertp + 4.0f);
    tirinuse = 1;
    putimage(xtir + 4, tirp, tir, XOR_PUT);
}

static void gun_left() {
    // The strict test stops the gun on the border: from 20 it moves to 10, where 10 < 10 refuses
    // more.
    if (leftborder < vertp)
        lastc = -vertc;
}

static void gun_right() {
    if (rightborder > vertp)
        lastc = vertc;
}

void key_dispatch() {
    keypress = 1;
    // gotch1 is signed, so 0x8DE0 and 0x91E0 are held as negative numbers and match their cases
    // only after this cast.
    switch (static_cast<uint16_t>(gotch1)) {
    case KEY_ESC:
        exit(0);
    case KEY_CTRL_LEFT:
        inable_tir();
        [[fallthrough]];
    case KEY_LEFT:
        gun_left();
        break;
    case KEY_CTRL_RIGHT:
        inable_tir();
        [[fallthrough]];
    case KEY_RIGHT:
        gun_right();
        break;
    case KEY_CTRL_UP:
        inable_tir();
        [[fallthrough]];
    case KEY_UP:
        downspeed[0] = downspeed[1];
        break;
    case KEY_CTRL_DOWN:
        inable_tir();
        [[fallthrough]];
    case KEY_DOWN:
        downspeed[0] = downspeed[3];
        break;
    default:
        break;
    }
}

int16_t check_toutch() {
    for (int16_t x = static_cast<int16_t>(vertp); x < vertp + 20.0f; x++)
        for (int16_t y = vertypos; y <= vertypos + 9; y++)
            if (getpixel(x, y) != 0) {
                delay(200);
                return 1;
            }
    return 0;
}

void vert_step() {
    putimage(static_cast<int16_t>(vertp), vertypos, vert, XOR_PUT);
    // Must run between the two draws, or the gun's own pixels would count as contact.
    check_toutch();
    vertp = vertp + lastc;
    keypress = 0;
    lastc = 0;
    putimage(static_cast<int16_t>(vertp), vertypos, vert, XOR_PUT);
}

void tir_step() {
    // From 240 in steps of 3 the shot moves 79 times, down to 3, and the next step ends it.
    if (tirp > tirc) {
        putimage(xtir + 4, tirp, tir, XOR_PUT);
        tirp = tirp - tirc;
        if (numofsound % 10 == 0)
            sound(ssound[0][numofsound % 10]);
        putimage(xtir + 4, tirp, tir, XOR_PUT);
        check_hit();
    } else {
        tirinuse = 0;
        showtir = 0;
        putimage(xtir + 4, tirp, tir, XOR_PUT);
    }
}

void keyctrl_pass() {
    numofsound = numofsound + 1;
    // The counter falls back from 200 to 20, so after the first update the aircraft move every 180
    // passes.
    if (numofsound % 200 == 0) {
        numofsound = numofsound / 10;
        update_movings();
        // Forces the gun step without a key, so an aircraft that moved onto a resting gun is
        // noticed.
        keypress = 1;
    }
    if (keypress == 1)
        vert_step();
    if (vertp <= leftborder || vertp >= rightborder)
        sound(1200); // the gun stands at a limit
    else
        nosound();
    if (showtir == 1)
        tir_step();
    else if (numofsound % 50 == 0)
        sound(ssound[1][numofsound % 10]);
    if (is_ctrl_down() && tirinuse == 0)
        inable_tir();
    if (is_key_ready() == 1) {
        gotch1 = static_cast<int16_t>(getch_());
        key_dispatch();
    } else {
        // The idle wait: the counted loop of the original, and then one pass's worth of
        // real time, 5 ms, so that a pass without a key takes 5 ms (200 passes a second)
        // on any machine.
        delay_ = 0.0f;
        while (delay_ < 1000.0f)
            delay_ = delay_ + 1.0f;
        delay(5);
        d = d - 1;
        if (d == 0) {
            downspeed[0] = downspeed[2];
            d = 10000;
        }
    }
}

void keyctrl() {
    for (;;)
        keyctrl_pass();
}
