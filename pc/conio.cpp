// The DOS console services over the machine's console and keyboard.
#include "pc/conio.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "pc/bios.h"
#include "pc/machine.h"

namespace {

// A code without a character of its own: 0, or 0xE0 from a grey key (scan code not 0).
bool is_extended(std::uint16_t code) {
    const std::uint8_t c = code & 0xFF;
    return c == 0 || (c == 0xE0 && (code >> 8) != 0);
}

} // namespace

int cprintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return length;
    }
    std::string text(std::size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(std::size_t(length));
    pc::machine().console.write(text);
    return length;
}

void gotoxy(int column, int row) {
    // Positions off the grid are ignored, as the console does.
    if (column < 1 || column > pc::Console::kColumns || row < 1 || row > pc::Console::kRows)
        return;
    pc::machine().console.move_to(column - 1, row - 1);
}

int dos_readline(char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    pc::Console& console = pc::machine().console;
    int length = 0;
    for (;;) {
        const std::uint16_t code = bios_key_read();
        const std::uint8_t c = code & 0xFF;
        if (c == '\r') {
            console.write("\n");
            buffer[length] = '\0';
            return length;
        }
        if (c == '\b') {
            if (length > 0) {
                --length;
                console.erase_back();
            }
            continue;
        }
        // Keys without a character and control keys are not line text.
        if (is_extended(code) || c < 0x20 || c == 0x7F)
            continue;
        if (length >= size - 1) {
            console.bell(); // the line is full: refused until Enter
            continue;
        }
        buffer[length++] = char(c);
        console.put(c);
    }
}

int getch() {
    const std::uint16_t code = bios_key_read();
    return is_extended(code) ? 0 : code & 0xFF;
}
