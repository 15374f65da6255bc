// Running out of memory ends the process with one line and a status of its own, on every host,
// rather than with the C++ runtime's abort. Other uncaught exceptions abort as before. Linked
// into every program with its process entry (entry/CMakeLists.txt).
#include "host/quoting.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno> // program_invocation_short_name
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace entry {

namespace {

// The exit status of a process that ran out of memory.
constexpr int kStatusOutOfMemory = 5;

// host::program_name(), once it is made; empty until then.
char g_shown_name[4096] = "";

// Termination without an exception in flight is running out of memory too: nothing here calls
// std::terminate or owns a std::thread, so only the runtime's failure to allocate the
// exception it is throwing (its reserve lost to a tight limit at start) gets there.
[[noreturn]] void on_terminate() {
    bool out_of_memory = true;
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
        } catch (...) {
            out_of_memory = false;
        }
    }
    if (!out_of_memory)
        std::abort();
    // Written without allocating: there is no memory to spare.
    const char* name = g_shown_name[0] ? g_shown_name : program_invocation_short_name;
    const char tail[] = ": out of memory\n";
    (void)!::write(STDERR_FILENO, name, std::strlen(name));
    (void)!::write(STDERR_FILENO, tail, sizeof tail - 1);
    std::_Exit(kStatusOutOfMemory);
}

// Installed before the other static objects of the program are made: they may run out too.
// The program's name as messages show it is made then, while there is memory to make it.
struct TerminateHandler {
    TerminateHandler() {
        std::set_terminate(on_terminate);
        const std::string& name = host::program_name();
        name.copy(g_shown_name, std::min(name.size(), sizeof g_shown_name - 1));
    }
};
TerminateHandler g_terminate_handler __attribute__((init_priority(101)));

} // namespace

} // namespace entry
