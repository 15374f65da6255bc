/*
 * Settles whether a program runs or only answers its command line. answer_command_line sorts argv
 * through read_common_options, then prints the help or version text to out, or one line of refusal
 * to err. It returns the exit status (0, 1 or 2), or an empty optional when the program should go
 * on.
 */
#include "entry/command_line.h"

#include "host/quoting.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace entry {

namespace {

// Writes `text` to `out`; a stream that cannot take it (a full disk, a closed pipe) is told on
// `err`, and the status is then 1.
int print(std::string_view name, std::string_view text, std::FILE* out, std::FILE* err) {
    std::fwrite(text.data(), 1, text.size(), out);
    // Buffered text may fail only when flushed, so fwrite's count would not be enough; ferror also
    // catches a write that failed before the flush.
    if (std::fflush(out) == 0 && !std::ferror(out))
        return 0;
    std::fprintf(err, "%.*s: cannot write to standard output: %s\n", int(name.size()), name.data(),
                 std::strerror(errno));
    return 1;
}

} // namespace

int refuse_command_line(std::string_view name, std::string_view what, std::FILE* err) {
    // The precisions bound the views, which need not end in a 0 byte.
    std::fprintf(err, "%.*s: %.*s; try '%.*s --help'\n", int(name.size()), name.data(),
                 int(what.size()), what.data(), int(name.size()), name.data());
    return 2;
}

Request read_common_options(int argc, const char* const* argv, std::string_view name,
                            std::FILE* err) {
    if (argc <= 1)
        return Request::Run;
    const std::string_view first = argv[1];
    const bool help = first == "--help" || first == "-h";
    // Any other first argument is left to the caller: "x --help" gives Run, while "--help x" is
    // refused below.
    if (!help && first != "--version")
        return Request::Run;
    if (argc > 2) {
        refuse_command_line(
            name, "unexpected argument " + host::quoted(argv[2]) + " after " + std::string(first),
            err);
        return Request::Refused;
    }
    return help ? Request::Help : Request::Version;
}

std::optional<int> answer_command_line(int argc, const char* const* argv, const ProgramTexts& texts,
                                       std::FILE* out, std::FILE* err) {
    switch (read_common_options(argc, argv, texts.name, err)) {
    case Request::Refused:
        return 2;
    case Request::Help:
        return print(texts.name, texts.usage, out, err);
    case Request::Version:
        return print(texts.name, texts.version, out, err);
    case Request::Run:
        break;
    }
    // Run also stands for a first argument that is no common option, so only an empty command line
    // gets no status.
    if (argc <= 1)
        return std::nullopt;
    const std::string_view first = argv[1];
    return refuse_command_line(texts.name,
                               first.starts_with('-')
                                   ? "unknown option " + host::quoted(first)
                                   : "takes no arguments, not " + host::quoted(first),
                               err);
}

ProgramTexts linked_program_texts() {
    return {host::program_name(), retro_program_usage, retro_program_version};
}

} // namespace entry
