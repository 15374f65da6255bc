// shapeloom's main window and colour dialog: the interaction state they share.
#pragma once

#include <windows.h>

#include <cstdint>

#include "draw/epolygon.h"

// The drawing mode; LINE, CIRCLE and ELLIPSE equal their menu commands.
enum Ewhich { NONE = 0, LINE = 1, CIRCLE = 2, ELLIPSE = 3, F_POLYGON = 4, E_POLYGON = 5 };

extern Ewhich which;        // current drawing mode
extern int fs;              // click stage of the shape under construction
extern Epoint first;        // anchor: centre of a circle or ellipse, start of a line
extern Epoint cursor;       // pointer position of the last mouse move over the main window
extern std::uint32_t dcol;  // drawing colour for new shapes and polygons, red in the low byte
extern HWND hwndGraphic;    // the main window
extern HINSTANCE hInst;     // the program instance, for the colour dialog
extern DLGPROC lpitFind;    // the colour dialog's procedure
extern HWND hwndFindDialog; // the open colour dialog, or null

// The colour dialog's stored bar values (1 to 256 once a bar has been used).
extern int dR, dG, dB;

LRESULT CALLBACK VezuMenuWndProc(HWND hwnd, UINT mMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FindDlgProc(HWND hdlg, UINT mMsg, WPARAM wParam, LPARAM lParam);
// Draws the shape under construction: x = 1 as a rubber band in exclusive-or mode, x = 0 in
// the current (copy) mode.
void OpdateDraw(int x);
