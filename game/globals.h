// The whole state of skyrook: the aircraft types, the aircraft in play, the gun and its shot,
// the pacing counters, the tone table and the score. All integers are 16-bit as on the PC.
#pragma once

#include <cstdint>

// One aircraft type.
struct movings {
    void* air;        // the type's captured image
    int16_t airc;     // pixels moved left at each aircraft update step
    int16_t airscore; // points for destroying one
    int16_t airlives; // hits one takes before it is destroyed
    int16_t airhight; // the image covers rows y .. y + airhight
    int16_t airwidth; // the image covers columns x .. x + airwidth
};

extern movings mvs[10]; // entries 0 .. movingsnum - 1 are used

// Columns of a usedair row.
enum { AIR_TYPE = 0, AIR_X = 1, AIR_Y = 2, AIR_LIVES = 3, AIR_WORTH = 4 };
extern int16_t usedair[21][5]; // rows 0 .. inuseairs - 1 are the aircraft in play

// The gun.
extern float vertp;          // x of the gun image, always a whole number
extern int16_t vertypos;     // y of the gun image
extern int16_t vertc;        // gun move per key
extern int16_t leftborder;   // left limit of the gun, and x of the border line
extern int16_t rightborder;  // right limit of the gun
extern int16_t lastc;        // pending gun move, applied by the next gun step
extern int16_t keypress;     // 1: the gun step is due in the next pass
extern int16_t vertx, verty; // extent of the gun image
extern void* vert;

// The shot.
extern int16_t tirx, tiry; // extent of the shot image
extern void* tir;
extern int16_t tirinitial; // y of a shot when fired
extern int16_t tirc;       // shot move upwards per pass, and height of the hit band
extern int16_t tirp;       // y of the shot image
extern int16_t xtir;       // x reference of the shot; its image is drawn at xtir + 4
extern int16_t tirinuse;   // 1 while a shot flies
extern int16_t showtir;    // 1 while the shot is moved and drawn

// The aircraft.
extern int16_t movingsnum;   // number of aircraft types
extern int16_t inuseairs;    // aircraft in play
extern int16_t mostbeadded;  // aircraft still to be brought in
extern int16_t downspeed[4]; // current, fast, normal and slow fall per update step
extern int16_t maxx;         // x of entries at the right; range of random x
extern int16_t maxy;         // bottom of the play area

// Pacing, sound and score.
extern int16_t numofsound;    // pass counter
extern int16_t d;             // idle passes left until the fall speed goes back to normal
extern float delay_;          // counter of the idle wait
extern int16_t ssound[2][10]; // tones in Hz: row 0 for shots, row 1 for idle time
extern int16_t gotch1;        // the last key code read
extern int16_t score;
extern int16_t bkcolor_; // position in the background colour cycle
extern uint16_t size;    // byte size of the image being captured
