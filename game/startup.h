// Start-up of skyrook, everything main does before it hands over to the loop.
#pragma once

// Sets the key repeat, starts graphics, builds the sprites on the hidden page, then draws the
// gun and the border line on the page shown.
void startup();
