// The X connection under the SDL host's window, for what SDL does not do well enough:
// - waiting: SDL waits in whole milliseconds, so the host blocks on the connection itself, with
//   a deadline to the microsecond;
// - losing the display: when the X server goes away, Xlib ends the process from inside
//   whichever call noticed, and SDL's clean-up at exit then waits for ever on the dead
//   connection. The host is told instead, closes as if the user had closed the window, and
//   stops using the display;
// - losing the window: when another client destroys it, the server says so (DestroyNotify),
//   which SDL passes on only as a window-system event; and the next request on it fails, where
//   Xlib's default handler would end the process with a dump of the request. Either is taken as
//   the same loss, with its own one-line message, so that a program waiting for input notices
//   it as soon as it comes, with no request of its own;
// - saying why no window could be opened: SDL only says that its X driver is not available.
#pragma once

#include "host/host.h"

#include <SDL.h>

#include <optional>
#include <string>

struct _XDisplay; // Xlib's Display
struct SDL_SysWMmsg;

namespace host {

class X11Connection {
public:
    // The connection of `window`, watched for the loss of the display or of the window from
    // now on; nothing when the window is not on X or this Xlib cannot report a loss without
    // ending the process.
    static std::optional<X11Connection> of(SDL_Window* window);

    // Sends the requests Xlib has buffered, then blocks until the server has sent something,
    // the connection broke, a signal came or `timeout` passed. True when there may be something
    // to read (SDL_PumpEvents takes it), false when the time ran out.
    bool wait(Micros timeout) const;

    // A window-system event SDL passed on (SDL_SYSWMEVENT, which of() turns on): the watched
    // window destroyed is its loss.
    void take(const SDL_SysWMmsg& message) const;

private:
    using Pending = int (*)(_XDisplay*);
    X11Connection(_XDisplay* display, int fd, Pending pending)
        : display_(display), fd_(fd), pending_(pending) {}
    _XDisplay* display_;
    int fd_;
    Pending pending_;
};

// True once the display of a watched connection, or the watched window on it, has gone, after
// one line on standard error said so: from then on nothing may be drawn, shown or destroyed
// through SDL's video subsystem.
bool display_lost();

// Why no X display could be opened where DISPLAY points, in words for a message ("cannot
// connect to the X display :99"), or "" when one can be opened.
std::string x11_display_failure();

} // namespace host
