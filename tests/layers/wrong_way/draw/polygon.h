// A program that reaches for SDL, which only the host may include, and for the other
// platform's graphics.
#pragma once
#include <SDL.h>
#include <graphics.h>
