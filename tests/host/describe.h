// Events written as short words, so that tests compare whole sequences:
// "D:Ctrl" KeyDown, "U:Ctrl" KeyUp, "T:c" Text, "M:10,20" move, "P:left@10,20" press,
// "R:left@10,20" release, "Close"; a repeated key or text ends in "*", a dead key's press in "~".
#pragma once

#include "host/host.h"
#include "host/keys.h"

#include <string>
#include <vector>

namespace host::test {

inline std::string describe(const Event& e) {
    std::string s;
    auto button = [&] {
        s += e.button == Button::Left ? "left" : e.button == Button::Right ? "right" : "middle";
        s += '@';
        s += std::to_string(e.x);
        s += ',';
        s += std::to_string(e.y);
    };
    switch (e.type) {
    case Event::Type::KeyDown:
        s += "D:";
        s += key_name(e.key);
        break;
    case Event::Type::KeyUp:
        s += "U:";
        s += key_name(e.key);
        break;
    case Event::Type::Text:
        s += "T:";
        s += encode_utf8(e.codepoint);
        break;
    case Event::Type::MouseMove:
        s += "M:";
        s += std::to_string(e.x);
        s += ',';
        s += std::to_string(e.y);
        break;
    case Event::Type::MouseDown:
        s += "P:";
        button();
        break;
    case Event::Type::MouseUp:
        s += "R:";
        button();
        break;
    case Event::Type::Close:
        s += "Close";
        break;
    }
    if (e.repeat)
        s += '*';
    if (e.composes)
        s += '~';
    return s;
}

inline std::string describe(const std::vector<Event>& events) {
    std::string s;
    for (const Event& e : events) {
        if (!s.empty())
            s += ' ';
        s += describe(e);
    }
    return s;
}

// Everything pending on `h`, described.
inline std::string drain(Host& h) {
    std::vector<Event> events;
    while (auto e = h.poll())
        events.push_back(*e);
    return describe(events);
}

} // namespace host::test
