// The module's resources: the bytes of a compiled resource file (.res, as the resource compiler
// writes it) that the program carries, read the way USER32 reads a module's resources.
// Templates are decoded here into plain records; nothing in them is trusted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/host.h"
#include "win_types.h"

namespace win::res {

// Resource types used here
inline constexpr WORD kCursor = 1, kMenu = 4, kDialog = 5, kGroupCursor = 12;

// A resource type or name: an ordinal, or a string (compared without regard to case).
struct Id {
    bool ordinal = true;
    WORD number = 0;
    std::u16string text;
};
// A name as a program passes it: MAKEINTRESOURCE(n), "#n", or text.
Id from_name(LPCSTR name);
// "#n", the text form of ordinal n.
std::string ordinal_name(unsigned n);
bool same(const Id& a, const Id& b);

struct Entry {
    Id type, name;
    WORD language = 0;
    std::span<const std::uint8_t> data;
};

// Splits a .res image into its entries; on malformed input, nothing and a message in `error`.
std::optional<std::vector<Entry>> parse(std::span<const std::uint8_t> image, std::string& error);

// Makes `image` (which must outlive the process's use of it) the module's resources. A
// malformed image is reported on standard error and leaves the module without resources.
void install(std::span<const std::uint8_t> image);
// Registers the image at static initialisation: the build embeds the program's .res with one.
struct Embedded {
    explicit Embedded(std::span<const std::uint8_t> image) { install(image); }
};
// The entry of that type and name, or null.
const Entry* find(WORD type, const Id& name);

// A menu template (MENU): popups with items, an item with an empty text and id 0 a separator.
struct MenuItem {
    UINT flags = 0; // MF_GRAYED, MF_CHECKED, MF_POPUP, ... as in the template (MF_END cleared)
    UINT id = 0;
    std::string text; // Windows-1252 / ASCII: the stand-in's font draws the ASCII range
    std::vector<MenuItem> popup;
};
std::optional<std::vector<MenuItem>> parse_menu(std::span<const std::uint8_t> data,
                                                std::string& error);

// A dialog template (DIALOG): sizes in dialog units.
struct DialogItem {
    DWORD style = 0, exstyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;             // the template's 16-bit id, sign-extended (-1 for 0xFFFF)
    std::string class_name; // upper case: "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR",
                            // "COMBOBOX", or the text
    std::string text;
};
struct DialogTemplate {
    DWORD style = 0, exstyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, class_name, caption;
    WORD point_size = 0;
    std::string font;
    std::vector<DialogItem> items;
};
std::optional<DialogTemplate> parse_dialog(std::span<const std::uint8_t> data, std::string& error);

// The first image of a group cursor as a host pointer image (32 x 32 or smaller, monochrome);
// `image` returns the RT_CURSOR data of an ordinal id.
std::optional<host::Cursor>
parse_cursor(std::span<const std::uint8_t> group,
             const std::function<std::optional<std::span<const std::uint8_t>>(WORD)>& image,
             std::string& error);

} // namespace win::res
