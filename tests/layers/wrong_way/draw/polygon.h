// A program that reaches for SDL, which only the host may include.
#pragma once
#include <SDL.h>
