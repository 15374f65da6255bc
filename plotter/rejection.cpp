// The reading of a text by the rules of the fragments' constructors (fragment.cpp), on a copy
// that is cut in place as they cut theirs, in their order, stopping at the first operand that
// cannot be read.
#include "rejection.h"

#include "fragment.h"

#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

const std::string expected = "expected a number, x, pi, a function or '('";

bool isoperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '^';
}

bool isletter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string quoted(const std::string& word) {
    return std::string(1, '\'').append(word).append(1, '\'');
}

struct Reading {
    std::string text; // as given: the copy is cut, this is not
    std::string why;  // empty until the reading stops

    // Stops the reading at byte `at` of the text.
    bool stop(size_t at, const std::string& what) {
        int column = 1;
        for (size_t i = 0; i < at; i++)
            column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        why = "column " + std::to_string(column) + ": " + what;
        return false;
    }
    // What stands at `at` as a message names it: printable ASCII as it is, another byte as \xNN.
    std::string found(size_t at) const {
        if (at == text.size())
            return "the end";
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == ' ')
            return "a space (a formula has no spaces)";
        if (c > ' ' && c < 0x7F)
            return quoted(std::string(1, static_cast<char>(c)));
        static const char hex[] = "0123456789ABCDEF";
        return std::string("'\\x") + hex[c >> 4] + hex[c & 15] + "'";
    }
};

// An operand at byte `at` that is no number, x, pi, '!' or function name; `empty` when the
// copy was cut there (by an operator or a ')') or the text ends.
bool notoperand(Reading& r, size_t at, bool empty) {
    const std::string& t = r.text;
    if (empty && at < t.size() && (t[at] == '-' || t[at] == '+')) {
        std::string sign(1, t[at]);
        if (at == 0)
            return r.stop(at, expected + ", found the sign " + sign +
                                  " (a sign stands only right after '(': write 0" + sign +
                                  "... or (" + sign + "...))");
        if (isoperator(t[at - 1]))
            return r.stop(at, expected + " after '" + t[at - 1] + "', found the sign " + sign +
                                  " (a sign stands only right after '(': write " + t[at - 1] + "(" +
                                  sign + "...))");
    }
    if (!empty && isletter(t[at])) {
        if (at >= 3 && (t[at] == 't' || t[at] == 'T') && strncasecmp(&t[at - 3], "sqr", 3) == 0)
            return r.stop(at - 3, quoted(t.substr(at - 3, 4)) +
                                      " is not a function: the square root is sqr");
        size_t end = at;
        while (end < t.size() && isletter(t[end]))
            end++;
        return r.stop(at, expected + ", found " + quoted(t.substr(at, end - at)) +
                              ", which is not a function");
    }
    return r.stop(at, expected + ", found " + r.found(at));
}

// The pieces still to read, the next one last: a piece read as MakeNewValue reads an operand,
// as PHraseFragment reads a group (it begins with '(') or as LinearFragment reads a primary.
// A list rather than recursion, so that a text nested as deep as the parser's stack allows
// takes no stack here.
enum class Piece { Operand, Group, Primary };
using Pieces = std::vector<std::pair<Piece, char*>>;

void operand(Pieces& todo, char* s) {
    int pos;
    switch (whatkind(s, pos)) {
    case LINEAR:
        todo.push_back({Piece::Primary, s});
        break;
    case PHRASE:
        todo.push_back({Piece::Group, s});
        break;
    default: // split as MainFragment splits, the left operand read first
        endkind(s, pos);
        s[pos] = 0;
        todo.push_back({Piece::Operand, s + pos + 1});
        todo.push_back({Piece::Operand, s});
    }
}

void group(Pieces& todo, char* s) {
    size_t n = strlen(s);
    if (n > 0 && s[n - 1] == ')')
        s[n - 1] = 0;
    if (s[1] == '-' || s[1] == '+') {
        s[0] = '0';
        todo.push_back({Piece::Operand, s});
    } else {
        todo.push_back({Piece::Operand, s + 1});
    }
}

// A primary; false, with the reading stopped, when it cannot be read.
bool primary(Reading& r, Pieces& todo, char* base, char* s) {
    size_t at = s - base;
    int digits = 0;
    while (isdigitchar(s[digits]))
        digits++;
    if (digits > 0) {
        if (s[digits] == 0)
            return true;
        char c = r.text[at + digits];
        const char* hint = c == 'e' || c == 'E'                  ? " (a number has no exponent)"
                           : isletter(c) || c == '(' || c == '!' ? " (a product is written with *)"
                                                                 : "";
        return r.stop(at + digits, "expected an operator after the number " +
                                       r.text.substr(at, digits) + ", found " +
                                       r.found(at + digits) + hint);
    }
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == 'x' || c == 'X' || c == 'p' || c == 'P' || c == 0xE3)
        return true;
    char* arg;
    LinearFragment::func efunc;
    if (c == '!')
        arg = s + 1;
    else if (!funcname(s, efunc, arg))
        return notoperand(r, at, c == 0);
    todo.push_back({arg[0] == '(' ? Piece::Group : Piece::Primary, arg});
    return true;
}

} // namespace

std::string rejection(const char* text) {
    Reading r{text, ""};
    std::string copy = text;
    Pieces todo{{Piece::Operand, copy.data()}};
    while (!todo.empty()) {
        auto [piece, s] = todo.back();
        todo.pop_back();
        if (piece == Piece::Operand)
            operand(todo, s);
        else if (piece == Piece::Group)
            group(todo, s);
        else if (!primary(r, todo, copy.data(), s))
            break;
    }
    return r.why;
}
