// The process entry of a program on the Win32 stand-in: main calls the program's WinMain with
// the module's instance, no previous instance, the command line and SW_SHOWDEFAULT, and ends
// with what it returns. Linked only into programs (retro_win_main), not into tests.
#include <string>

#include "windows.h"

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    // Win32 loads a program at this address; the stand-in accepts any non-null instance.
    const auto instance = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x400000));
    return WinMain(instance, nullptr, line.data(), SW_SHOWDEFAULT);
}
