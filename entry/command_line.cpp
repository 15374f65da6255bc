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
    if (std::fflush(out) == 0 && !std::ferror(out))
        return 0;
    std::fprintf(err, "%.*s: cannot write to standard output: %s\n", int(name.size()), name.data(),
                 std::strerror(errno));
    return 1;
}

} // namespace

std::optional<int> answer_command_line(int argc, const char* const* argv, const ProgramTexts& texts,
                                       std::FILE* out, std::FILE* err) {
    if (argc <= 1)
        return std::nullopt;
    const std::string_view first = argv[1];
    const auto refuse = [&](const std::string& what) {
        std::fprintf(err, "%.*s: %s; try '%.*s --help'\n", int(texts.name.size()),
                     texts.name.data(), what.c_str(), int(texts.name.size()), texts.name.data());
        return 2;
    };
    const bool help = first == "--help" || first == "-h";
    if (!help && first != "--version")
        return refuse(first.starts_with('-') ? "unknown option " + host::quoted(first)
                                             : "takes no arguments, not " + host::quoted(first));
    if (argc > 2)
        return refuse("unexpected argument " + host::quoted(argv[2]) + " after " +
                      std::string(first));
    return print(texts.name, help ? texts.usage : texts.version, out, err);
}

ProgramTexts linked_program_texts() {
    return {host::program_name(), retro_program_usage, retro_program_version};
}

} // namespace entry
