// The process entry of a program on the Win32 stand-in: main answers the command line of a
// program that takes no arguments (--help, --version, a refusal in one line) before anything
// starts; otherwise it calls the program's WinMain with the module's instance, no previous
// instance, an empty command line and SW_SHOWDEFAULT, and ends with what it returns. Linked
// only into programs (retro_win_main), not into tests.
#include "entry/command_line.h"
#include "windows.h"

int main(int argc, char** argv) {
    if (const auto status = entry::answer_command_line(argc, argv, entry::linked_program_texts()))
        return *status;
    // Win32 loads a program at this address; the stand-in accepts any non-null instance.
    const auto instance = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x400000));
    char line[] = "";
    return WinMain(instance, nullptr, line, SW_SHOWDEFAULT);
}
