// Running a real program on the script host, as the end-to-end tests do.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

// Runs `program` with RETRO_PLAYBACK=`script` in the folder `dir` (created, emptied first), its
// standard output and error going to out.txt and err.txt there, so that the files the script
// writes land in `dir`. Returns the exit status, -1 if the program did not exit normally, or
// kHung if it was still running after `limit` and was killed.
inline constexpr int kHung = -2;
inline constexpr std::chrono::seconds kRunLimit{60};
int run_script(const std::filesystem::path& program, const std::filesystem::path& script,
               const std::filesystem::path& dir, std::chrono::seconds limit = kRunLimit);

// The same for a script given as text: it is written to script.txt in `dir` first.
int run_script_text(const std::filesystem::path& program, const std::string& script,
                    const std::filesystem::path& dir, std::chrono::seconds limit = kRunLimit);

// The text of a file, empty if it cannot be read (for messages: err.txt of a run).
std::string file_text(const std::filesystem::path& file);
