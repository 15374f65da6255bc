// Running a real program on the script host, as the end-to-end tests do.
#pragma once

#include "media.h"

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

// A script file, as ScriptRun takes one (a string is the script's text).
struct ScriptFile {
    std::filesystem::path path;
};

// One run of a real program on a script for an end-to-end test. It plays in a folder of its own,
// named after the test, where the program's output and the files the script writes land. The
// folder is removed when the test has passed and kept when it has failed, for a look at what
// the program wrote; the failure names it.
class ScriptRun {
public:
    ScriptRun(const std::filesystem::path& program, const std::string& script);
    ScriptRun(const std::filesystem::path& program, const ScriptFile& script);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The exit status, -1 if the program did not exit normally, kHung if it was killed.
    int status() const { return status_; }
    // What the program wrote on standard output, then on standard error.
    std::string output() const;
    // The folder the script ran in.
    const std::filesystem::path& dir() const { return dir_; }

    // The screenshot or speaker recording the script wrote to `file`; empty, and a failure of
    // the test, when it cannot be read.
    Screenshot shot(const std::string& file) const;
    Recording sound(const std::string& file) const;

private:
    explicit ScriptRun(const std::filesystem::path& program);

    std::filesystem::path dir_;
    int status_ = -1;
};
