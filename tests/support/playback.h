// Running a real program on the script host, as the end-to-end tests do.
#pragma once

#include <filesystem>
#include <string>

// Runs `program` with RETRO_PLAYBACK=`script` in the folder `dir` (created, emptied first),
// standard output and error going to out.txt and err.txt there. Returns the exit status, or -1
// if the program did not exit normally.
int run_script(const std::filesystem::path& program, const std::filesystem::path& script,
               const std::filesystem::path& dir);
