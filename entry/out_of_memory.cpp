// Running out of memory ends the process with one line and a status of its own, on every host,
// rather than with the C++ runtime's abort. Other uncaught exceptions abort as before. Linked
// into every program with its process entry (entry/CMakeLists.txt).
#include <unistd.h>

#include <cerrno> // program_invocation_short_name
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace entry {

namespace {

// The exit status of a process that ran out of memory.
constexpr int kStatusOutOfMemory = 5;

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
    const char* name = program_invocation_short_name;
    const char tail[] = ": out of memory\n";
    (void)!::write(STDERR_FILENO, name, std::strlen(name));
    (void)!::write(STDERR_FILENO, tail, sizeof tail - 1);
    std::_Exit(kStatusOutOfMemory);
}

// Installed before the other static objects of the program are made: they may run out too.
struct TerminateHandler {
    TerminateHandler() { std::set_terminate(on_terminate); }
};
TerminateHandler g_terminate_handler __attribute__((init_priority(101)));

} // namespace

} // namespace entry
