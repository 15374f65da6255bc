/*
 * Keeps the hook on the desktop object and hands it out by reference, so installing replaces it in
 * place and each Sleep call tests the current one.
 */
#include "win/sleep.h"

#include <chrono>
#include <thread>
#include <utility>

#include "win/desktop.h"
#include "win_base.h"

namespace {
std::function<void(DWORD)>& sleep_hook() {
    return win::user::desktop().sleep_hook;
}
} // namespace

namespace win {
void set_sleep_hook(std::function<void(DWORD ms)> hook) {
    sleep_hook() = std::move(hook);
}
} // namespace win

VOID WINAPI Sleep(DWORD dwMilliseconds) {
    if (const auto& hook = sleep_hook())
        hook(dwMilliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
