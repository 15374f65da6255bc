// The Win32 stand-in's resource reader on arbitrary bytes: as a .res image whose entries are
// then read as menu, dialog and cursor templates, and as each template directly. Nothing may
// read outside the input, hang or crash.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "win/res.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> in(data, size);
    std::string error;
    const auto image = [&](std::span<const std::uint8_t> bytes) {
        return [bytes](WORD) { return std::optional<std::span<const std::uint8_t>>(bytes); };
    };
    if (const auto entries = win::res::parse(in, error))
        for (const win::res::Entry& e : *entries) {
            win::res::parse_menu(e.data, error);
            win::res::parse_dialog(e.data, error);
            for (const win::res::Entry& other : *entries)
                win::res::parse_cursor(e.data, image(other.data), error);
        }
    win::res::parse_menu(in, error);
    win::res::parse_dialog(in, error);
    win::res::parse_cursor(in, image(in), error);
    return 0;
}
