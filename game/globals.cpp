/*
 * Holds the state shared by the gun, shot, aircraft and sprite code, with its starting values.
 */
#include "game/globals.h"

movings mvs[10];
int16_t usedair[21][5];

float vertp = 100.0f;
int16_t vertypos = 250;
int16_t vertc = 10;
int16_t leftborder = 10;
int16_t rightborder = 600;
int16_t lastc = 0;
int16_t keypress = 0;
int16_t vertx = 0, verty = 0;
void* vert;

int16_t tirx = 0, tiry = 0;
void* tir;
int16_t tirinitial = 240;
int16_t tirc = 3;
int16_t tirp = 320;
int16_t xtir = 0;
int16_t tirinuse = 0;
int16_t showtir = 0;

int16_t movingsnum = 7;
int16_t inuseairs = 1; // row 0 is in play from the start, never drawn, with no lives
int16_t mostbeadded = 0;
// Entry 0 is overwritten with copies of the others, so it starts equal to entry 2.
int16_t downspeed[4] = {3, 5, 3, 1};
int16_t maxx = 640;
int16_t maxy = 320;

int16_t numofsound = 0;
// The first countdown is 100 idle passes; later ones are 10000.
int16_t d = 100;
float delay_ = 0.0f;
int16_t ssound[2][10] = {{100, 50, 50, 50, 50, 150, 50, 50, 50, 50},
                         {1000, 500, 400, 300, 200, 150, 120, 150, 100, 50}};
int16_t gotch1 = 0;
int16_t score = 0;
int16_t bkcolor_ = 0;
uint16_t size = 0;
