/*
 * Decodes a compiled resource file and the menu, dialog and cursor data inside it into plain
 * records. The decoders walk their bytes with a Reader, whose error flag stays set after the first
 * overrun, so they can read several fields and check once before using them. install parses an
 * image and keeps its entries in one module-wide list, which find searches; it has to run before
 * find can return anything. An entry's data is a view into the image, not a copy, and is what
 * callers pass on to parse_menu, parse_dialog or parse_cursor. Malformed input gives no result and
 * a message in `error`.
 */
#include "win/res.h"

#include <cstdio>

#include "win_user.h"

namespace win::res {
namespace {

// Little-endian reads with bounds checks; a read past the end sets `bad` and yields 0.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool bad() const { return bad_; }
    std::size_t pos() const { return pos_; }
    // After an overrun pos_ stays where it was, yet 0 is reported, so nothing more seems readable.
    std::size_t left() const { return bad_ ? 0 : data_.size() - pos_; }

    WORD word() {
        if (!need(2))
            return 0;
        // Low byte first: the bytes 34 12 give 0x1234.
        const WORD w = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return w;
    }
    DWORD dword() {
        // The low half is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated; two reads in one expression could swap the halves.
        const DWORD lo = word();
        return lo | (DWORD{word()} << 16);
    }
    short sword() { return static_cast<short>(word()); }
    // Skips to the next multiple of `n` bytes from the start.
    void align(std::size_t n) {
        // Rounds up from the start of this reader's span: with n = 4, position 5 moves to 8 and 8
        // stays.
        const std::size_t to = (pos_ + n - 1) / n * n;
        if (to > data_.size())
            bad_ = true;
        else
            pos_ = to;
    }
    void skip(std::size_t n) {
        if (need(n))
            pos_ += n;
    }
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (!need(n))
            return {};
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // A zero-terminated UTF-16 string.
    std::u16string wstring() {
        std::u16string s;
        // Unterminated text ends the loop too, because word() then sets bad_. The partial string
        // is still returned, so callers have to check bad().
        for (;;) {
            const WORD c = word();
            if (bad_ || c == 0)
                return s;
            s.push_back(static_cast<char16_t>(c));
        }
    }
    // A name or ordinal: 0xFFFF then the ordinal, or a string.
    Id id() {
        Id out;
        const std::size_t at = pos_;
        if (word() == 0xFFFF) {
            out.number = word();
            return out;
        }
        // The first word was part of the text, so it is read again. If that read failed, bad_
        // remains set and wstring returns an empty string.
        pos_ = at;
        out.ordinal = false;
        out.text = wstring();
        return out;
    }
    // A template field: 0x0000 none, 0xFFFF and an ordinal, or a string.
    Id sz_or_ord() {
        const std::size_t at = pos_;
        const WORD first = word();
        Id out;
        if (first == 0x0000) {
            // A fresh Id is ordinal 0, which would turn into the text "#0"; "none" has to be an
            // empty string instead.
            out.ordinal = false;
            return out;
        }
        if (first == 0xFFFF) {
            out.number = word();
            return out;
        }
        pos_ = at;
        out.ordinal = false;
        out.text = wstring();
        return out;
    }

private:
    bool need(std::size_t n) {
        // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could for a
        // huge n. Once bad_ is set, later reads fail as well, even those that would fit.
        if (bad_ || data_.size() - pos_ < n) {
            bad_ = true;
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool bad_ = false;
};

// Folds ASCII letters only; accented letters have to match exactly.
char16_t upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// Text of templates as 8-bit characters: code points above 0xFF become '?'.
std::string narrow(const std::u16string& s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s)
        out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return out;
}

// Brings both spellings of a control class to one form: ordinal 0x80 and the text "Button" both
// become "BUTTON". Other ordinals become "#n".
std::string class_of(const Id& id) {
    if (id.ordinal) {
        switch (id.number) {
        case 0x80:
            return "BUTTON";
        case 0x81:
            return "EDIT";
        case 0x82:
            return "STATIC";
        case 0x83:
            return "LISTBOX";
        case 0x84:
            return "SCROLLBAR";
        case 0x85:
            return "COMBOBOX";
        default:
            return ordinal_name(id.number);
        }
    }
    std::string s = narrow(id.text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// A local static is built on first use, which matters because an Embedded object in another source
// file can call install before this file's globals would be initialised.
std::vector<Entry>& module() {
    static std::vector<Entry> entries;
    return entries;
}

// Reads one level of a menu up to the item marked MF_END, calling itself for each popup. An empty
// level is not possible: at least one item is read.
bool parse_items(Reader& r, std::vector<MenuItem>& out, int depth, std::string& error) {
    // Bounds the recursion, and so the stack, for input that nests without end. The top level is
    // depth 0, so depths 0 to 8 are accepted.
    if (depth > 8) {
        error = "menu popups nested too deep";
        return false;
    }
    for (;;) {
        MenuItem item;
        const WORD flags = r.word();
        // A popup has no id word; reading one would swallow the first character of its text.
        if (flags & MF_POPUP) {
            item.text = narrow(r.wstring());
        } else {
            item.id = r.word();
            item.text = narrow(r.wstring());
        }
        if (r.bad()) {
            error = "menu template ends inside an item";
            return false;
        }
        // MF_END is about position in the template, so it is dropped from the stored flags and
        // tested below in the raw ones.
        item.flags = flags & ~MF_END;
        // The popup's own items follow it directly and have to be read before its MF_END is
        // obeyed, since that flag closes the list the popup stands in, not the popup.
        if (flags & MF_POPUP && !parse_items(r, item.popup, depth + 1, error))
            return false;
        out.push_back(std::move(item));
        if (flags & MF_END)
            return true;
    }
}

} // namespace

std::string ordinal_name(unsigned n) {
    std::string s = std::to_string(n);
    s.insert(s.begin(), '#');
    return s;
}

// A pointer value below 0x10000 is the ordinal itself and must not be dereferenced; null thus
// becomes ordinal 0.
Id from_name(LPCSTR name) {
    Id id;
    if (IS_INTRESOURCE(name)) {
        id.number = static_cast<WORD>(reinterpret_cast<UINT_PTR>(name));
        return id;
    }
    if (name[0] == '#') {
        unsigned n = 0;
        bool digits = name[1] != '\0';
        // "#12" gives ordinal 12, while "#", "#1x" and "#70000" fail the test and are kept as
        // text. Checking the limit after each digit stops the loop long before n could overflow.
        for (const char* p = name + 1; *p && digits; ++p) {
            digits = *p >= '0' && *p <= '9';
            n = n * 10 + static_cast<unsigned>(*p - '0');
            digits = digits && n <= 0xFFFF;
        }
        if (digits) {
            id.number = static_cast<WORD>(n);
            return id;
        }
    }
    id.ordinal = false;
    // Going through unsigned char keeps high bytes positive: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (const char* p = name; *p; ++p)
        id.text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return id;
}

// An ordinal never equals a text, so 5 and "5" differ.
bool same(const Id& a, const Id& b) {
    if (a.ordinal != b.ordinal)
        return false;
    if (a.ordinal)
        return a.number == b.number;
    if (a.text.size() != b.text.size())
        return false;
    for (std::size_t i = 0; i < a.text.size(); ++i)
        if (upper(a.text[i]) != upper(b.text[i]))
            return false;
    return true;
}

std::optional<std::vector<Entry>> parse(std::span<const std::uint8_t> image, std::string& error) {
    std::vector<Entry> out;
    std::size_t at = 0;
    // Eight bytes hold the two sizes. `at` is clamped to the image size below, so this subtraction
    // cannot wrap.
    while (image.size() - at >= 8) {
        Reader r(image.subspan(at));
        const DWORD data_size = r.dword();
        const DWORD header_size = r.dword();
        // The sizes come from the file, so they are compared with the space left, not added up.
        // header_size is tested first, which keeps the last subtraction from wrapping.
        if (header_size < 16 || header_size > image.size() - at ||
            data_size > image.size() - at - header_size) {
            error = "resource entry at byte " + std::to_string(at) + " runs past the end";
            return std::nullopt;
        }
        Entry e;
        e.type = r.id();
        e.name = r.id();
        // Text names can end off a 4-byte boundary: an ordinal type and the name "AB" end at byte
        // 18, and the next field starts at 20.
        r.align(4);
        r.dword(); // data version
        r.word();  // memory flags
        e.language = r.word();
        if (r.bad() || r.pos() > header_size) {
            error = "resource header at byte " + std::to_string(at) + " is malformed";
            return std::nullopt;
        }
        // The data starts where header_size says, not at the reader's position, because the header
        // has further fields that are not read here.
        e.data = image.subspan(at + header_size, data_size);
        // The leading empty entry (type 0, name 0) only marks the file format.
        if (!(e.type.ordinal && e.type.number == 0 && data_size == 0))
            out.push_back(std::move(e));
        // Entries are padded to 4 bytes: a header of 32 and data of 5 advance by 40. The last
        // entry may lack its padding, hence the clamp.
        at += (header_size + data_size + 3) / 4 * 4;
        if (at > image.size())
            at = image.size();
    }
    if (at != image.size()) {
        error = "resource image ends with " + std::to_string(image.size() - at) + " stray bytes";
        return std::nullopt;
    }
    return out;
}

// Success replaces the whole list, so pointers obtained earlier from find become invalid. Failure
// leaves the list as it was.
void install(std::span<const std::uint8_t> image) {
    std::string error;
    if (auto entries = parse(image, error))
        module() = std::move(*entries);
    else
        std::fprintf(stderr, "resources: %s\n", error.c_str());
}

// The first match in file order wins; language plays no part.
const Entry* find(WORD type, const Id& name) {
    for (const Entry& e : module())
        if (e.type.ordinal && e.type.number == type && same(e.name, name))
            return &e;
    return nullptr;
}

std::optional<std::vector<MenuItem>> parse_menu(std::span<const std::uint8_t> data,
                                                std::string& error) {
    Reader r(data);
    const WORD version = r.word();
    const WORD header = r.word();
    if (r.bad() || version != 0) {
        error = "not a MENU template (version " + std::to_string(version) + ")";
        return std::nullopt;
    }
    // The second word counts extra header bytes that stand before the first item.
    r.skip(header);
    std::vector<MenuItem> items;
    if (r.left() == 0)
        return items;
    if (!parse_items(r, items, 0, error))
        return std::nullopt;
    return items;
}

std::optional<DialogTemplate> parse_dialog(std::span<const std::uint8_t> data, std::string& error) {
    Reader r(data);
    DialogTemplate t;
    t.style = r.dword();
    // An extended template begins with the words 1 and 0xFFFF, and the second lands in the high
    // half of what is read as the style.
    if (!r.bad() && (t.style >> 16) == 0xFFFF) {
        error = "extended dialog templates (DIALOGEX) are not supported";
        return std::nullopt;
    }
    t.exstyle = r.dword();
    const WORD count = r.word();
    t.x = r.sword();
    t.y = r.sword();
    t.cx = r.sword();
    t.cy = r.sword();
    const Id menu = r.sz_or_ord();
    const Id cls = r.sz_or_ord();
    t.menu = menu.ordinal ? ordinal_name(menu.number) : narrow(menu.text);
    t.class_name = cls.ordinal ? ordinal_name(cls.number) : narrow(cls.text);
    t.caption = narrow(r.wstring());
    // The font fields exist only with this style bit; reading them without it would shift all the
    // items after them.
    if (t.style & DS_SETFONT) {
        t.point_size = r.word();
        t.font = narrow(r.wstring());
    }
    // `count` comes from the data, so the loop also stops at the first overrun instead of adding
    // up to 65535 empty items.
    for (WORD i = 0; i < count && !r.bad(); ++i) {
        // Each item starts on a 4-byte boundary counted from the start of the template, whatever
        // length the texts before it had.
        r.align(4);
        DialogItem item;
        item.style = r.dword();
        item.exstyle = r.dword();
        item.x = r.sword();
        item.y = r.sword();
        item.cx = r.sword();
        item.cy = r.sword();
        item.id = static_cast<short>(r.word());
        item.class_name = class_of(r.sz_or_ord());
        const Id text = r.sz_or_ord();
        item.text = text.ordinal ? ordinal_name(text.number) : narrow(text.text);
        r.skip(r.word()); // creation data
        t.items.push_back(std::move(item));
    }
    if (r.bad()) {
        error = "dialog template ends early";
        return std::nullopt;
    }
    return t;
}

// Reads the first entry of the group for its image id, fetches that image through the callback,
// then decodes the bitmap into top-down rows.
std::optional<host::Cursor>
parse_cursor(std::span<const std::uint8_t> group,
             const std::function<std::optional<std::span<const std::uint8_t>>(WORD)>& image,
             std::string& error) {
    Reader g(group);
    g.word(); // reserved
    const WORD type = g.word();
    const WORD count = g.word();
    // Type 2 marks a cursor group; icon groups have the same layout with type 1.
    if (g.bad() || type != 2 || count == 0) {
        error = "not a cursor group";
        return std::nullopt;
    }
    g.skip(12); // width, height, planes, bit count, bytes in resource
    const WORD id = g.word();
    if (g.bad()) {
        error = "cursor group ends early";
        return std::nullopt;
    }
    const auto data = image(id);
    if (!data) {
        error = "cursor image " + std::to_string(id) + " is missing";
        return std::nullopt;
    }
    Reader r(*data);
    host::Cursor c;
    c.hot_x = r.word();
    c.hot_y = r.word();
    const DWORD header_size = r.dword();
    const LONG width = static_cast<LONG>(r.dword());
    const LONG height2 = static_cast<LONG>(r.dword()); // XOR image and AND mask stacked
    const WORD planes = r.word();
    const WORD bits = r.word();
    const DWORD compression = r.dword();
    // These limits keep the size arithmetic below small and positive. The height has to be even
    // because it covers two stacked images: a 32 x 32 cursor states 64.
    if (r.bad() || header_size < 40 || planes != 1 || bits != 1 || compression != 0 || width <= 0 ||
        width > 64 || height2 <= 0 || height2 > 128 || height2 % 2 != 0) {
        error = "cursor image is not an uncompressed monochrome bitmap of at most 64 x 64";
        return std::nullopt;
    }
    // 20 header bytes have been read so far, so a 40-byte header leaves 20 to skip.
    r.skip(header_size - 20); // rest of the header
    r.skip(8);                // the two palette entries
    c.width = width;
    c.height = height2 / 2;
    // Bitmap rows are padded to 4 bytes, the output rows only to whole bytes: a width of 33 gives
    // a stride of 8 and an out_stride of 5.
    const std::size_t stride = static_cast<std::size_t>((width + 31) / 32 * 4);
    const std::size_t out_stride = static_cast<std::size_t>((width + 7) / 8);
    const auto xor_rows = r.bytes(stride * static_cast<std::size_t>(c.height));
    const auto and_rows = r.bytes(stride * static_cast<std::size_t>(c.height));
    // On a shortage bytes() returns an empty span, so this check has to come before the rows are
    // indexed.
    if (r.bad()) {
        error = "cursor image ends early";
        return std::nullopt;
    }
    c.xor_mask.resize(out_stride * static_cast<std::size_t>(c.height));
    c.and_mask.resize(out_stride * static_cast<std::size_t>(c.height));
    for (int y = 0; y < c.height; ++y) {
        // With a height of 32, output row 0 comes from stored row 31.
        const std::size_t src = stride * static_cast<std::size_t>(c.height - 1 - y); // bottom-up
        for (std::size_t b = 0; b < out_stride; ++b) {
            c.xor_mask[out_stride * static_cast<std::size_t>(y) + b] = xor_rows[src + b];
            c.and_mask[out_stride * static_cast<std::size_t>(y) + b] = and_rows[src + b];
        }
    }
    return c;
}

} // namespace win::res
