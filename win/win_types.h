// The basic Win32 types, handles and macros, with their Win32 names. Sizes follow 32-bit
// Windows where a program can see them (DWORD and LONG are 32 bits, BOOL is an int); the
// pointer-sized ones (WPARAM, LPARAM, LRESULT) are pointer-sized here too.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling conventions mean nothing on the stand-in.
#define WINAPI
#define CALLBACK
#define APIENTRY
#define VOID void

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using BOOL = int;
using BYTE = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPVOID = void*;
using LPSTR = char*;
using LPCSTR = const char*;
using COLORREF = DWORD; // 0x00BBGGRR: red in the low byte

// Handles are pointers to distinct incomplete types, so that one kind cannot be passed for
// another. The component that issues a kind of handle decides what its value means.
using HANDLE = void*;
#define RETRO_DECLARE_HANDLE(name)                                                                 \
    struct name##__;                                                                               \
    using name = name##__*
RETRO_DECLARE_HANDLE(HWND);
RETRO_DECLARE_HANDLE(HDC);
RETRO_DECLARE_HANDLE(HINSTANCE);
RETRO_DECLARE_HANDLE(HMENU);
RETRO_DECLARE_HANDLE(HICON);
RETRO_DECLARE_HANDLE(HBRUSH);
#undef RETRO_DECLARE_HANDLE
using HCURSOR = HICON;
using HMODULE = HINSTANCE;

struct POINT {
    LONG x;
    LONG y;
};

// right and bottom lie just outside the rectangle.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

#define LOBYTE(w) ((BYTE)(((UINT_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((UINT_PTR)(w)) >> 8) & 0xff))
#define LOWORD(l) ((WORD)(((UINT_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((UINT_PTR)(l)) >> 16) & 0xffff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))

#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))
