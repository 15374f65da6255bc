// A program that includes the host directly, by a path around it and another program.
#include "host/host.h"
#include "../host/host.h"
#include "draw/polygon.h"
