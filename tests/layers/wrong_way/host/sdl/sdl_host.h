// A header of the SDL host, which the other hosts may not include.
#pragma once
