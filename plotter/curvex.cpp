// curvex: type a formula in x, such as sin(x)*cos(x), and Enter; it is drawn as the graph
// y = f(x) and as the polar curve r = f(theta) over all that was drawn before, each formula in
// the next colour. A key after the pictures starts the next formula; Enter ends the program.
#include "plot.h"

#include <bios.h>
#include <conio.h>
#include <cstdint>
#include <graphics.h>

// Reads the next formula and sets its colour. The text stays valid until the next call.
char* yyy() {
    // the typed line is kept from position 1 on, so that a '0' fits in front of a leading minus
    static char s[100];
    static char* ss;

    _col = _col + 1;
    setcolor(_col);
    dos_readline(s + 1, sizeof s - 1); // refuses, with a beep, what does not fit
    if (s[1] == '-') {
        s[0] = '0';
        ss = s;
    } else {
        ss = s + 1;
    }
    return ss;
}

int main() {
    int d = 3, m = 1;
    initgraph(&d, &m, "");
    double x1 = -6.283185308, x2 = 6.283185308, y1 = -3, y2 = 0;
    char* s;
    char cha;

    setpalette(0, 64);
    setbkcolor(64);

    // the axes, once: the top edge follows from equal scales on both axes
    if (y2 == 0)
        y2 = (x2 - x1) * 350 / 640 + y1;
    line(0, static_cast<int>(350 + y1 * 350 / (y2 - y1)), 640,
         static_cast<int>(350 + y1 * 350 / (y2 - y1)));
    line(320, 0, 320, 350);
    y2 = 0;

    cprintf("This software is developed by Varnholt\n");
    cprintf("Type a formula like sin(x)*cos(x). Press Enter to exit\n");
    do {
        s = yyy();
        draw_function(s, static_cast<float>(x1), static_cast<float>(x2), static_cast<float>(y1),
                      static_cast<float>(y2));
        setpp(s, 40, 6.5);
        // the key begins the next formula, so it goes back into the keyboard buffer
        cha = static_cast<char>(getch());
        bios_key_stuff(static_cast<unsigned char>(cha));
    } while (cha != 13);
    return 0;
}
