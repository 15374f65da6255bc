// What the web host hands the page for replay and recording, and what it asks of it
// (web_page.js beside it, bundled after web_host.js). The page (web/replay.js) sets
// Module.retroRecord or Module.retroReplay before the program starts and turns what it is
// handed into downloads.
#pragma once

#include "host/host.h"

#include <optional>
#include <span>
#include <string>

namespace host {

struct PageScript {
    std::string name; // as the page shows it ("skyrook-2027-01-02-114500.script")
    std::string text;
};

// The script the page asked to replay, if any.
std::optional<PageScript> page_script();
// Whether the page asked for a recording of the program from its start.
bool page_wants_recording();

// A line of the recording, as it is written.
void page_recorded(const std::string& line);
// The recording has its last line: the page saves it.
void page_recording_stopped();

// The screenshot the page asked for (its Screenshot button): the shot rect of `frame` to save
// under the name the page chose, which is returned ("" when the frame is no picture).
std::string page_save_shot(const Frame& frame);
// A replay's `shot FILE` and `sound FILE`, offered to the user as downloads named FILE.
void page_offer_shot(const std::string& file, const Frame& frame);
void page_offer_sound(const std::string& file, std::span<const unsigned char> wav);

// The replay has played its last line (`unplayed` empty), or the program ended before it: what
// it never reached, and whether a `shot` or `sound` was among it. `problem`: what went wrong
// with the script or one of its lines.
void page_replay_ended(const std::string& unplayed, bool output_missing);
void page_replay_problem(const std::string& problem);

} // namespace host
