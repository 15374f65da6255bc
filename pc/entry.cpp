// The process entry of a DOS program on the PC stand-in, in the place of the C runtime's
// start-up code that calls main. The programs are linked with --wrap=main (retro_pc_main), so
// that the runtime's call of main arrives here first: a program takes no arguments, and the
// command line is answered before the program starts (--help, --version, a refusal in one
// line); without arguments the program's own main runs and its status ends the process.
#include "entry/command_line.h"

extern "C" int __real_main();

extern "C" int __wrap_main(int argc, char** argv) {
    if (const auto status = entry::answer_command_line(argc, argv, entry::linked_program_texts()))
        return *status;
    return __real_main();
}
