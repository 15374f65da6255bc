// shapeloom's entry point and main window: the menu commands, keys and mouse events that
// turn into lines, circles, ellipses, the two polygons and the morph.
#include "draw/shapeloom.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "draw/raster.h"

// Turns window messages into drawing by way of three shared values: the mode in which, the click
// stage fs and the pointer position in cursor. Menu commands choose the mode, mouse and key
// messages move fs on, and OpdateDraw draws whatever these values describe. While a shape is being
// built it is drawn in XOR mode, so drawing it again with unchanged state erases it. Handlers
// therefore erase before they change cursor or fs and draw again afterwards. A stage of 0 means
// that nothing is under construction.
Ewhich which = NONE;
int fs = 0;
Epoint first = {-1, -1};
Epoint cursor = {0, 0};
std::uint32_t dcol;
HWND hwndGraphic;
HINSTANCE hInst;
DLGPROC lpitFind;
HWND hwndFindDialog = NULL;

char achWndClass[] = "VezuMenu:MAIN";
char achAppName[] = "Varnholt";

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmndLine, int cmdShow) {
    MSG msg;
    (void)lpszCmndLine;

    if (!hPrevInstance) {
        WNDCLASSA wc;
        wc.style = 0;
        wc.lpfnWndProc = VezuMenuWndProc;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hInstance;
        wc.hIcon = LoadIconA(hInstance, "snapshot");
        wc.hCursor = LoadCursorA(hInstance, "hand");
        wc.hbrBackground = (HBRUSH)(INT_PTR)8; // COLOR_MENUTEXT + 1: black
        wc.lpszMenuName = "#1";
        wc.lpszClassName = achWndClass;
        RegisterClassA(&wc);
    }
    hInst = hInstance;
    lpitFind = FindDlgProc;

    hwndGraphic = CreateWindowExA(0, achWndClass, achAppName, WS_OVERLAPPEDWINDOW, 0, 0, 700, 480,
                                  NULL, NULL, hInstance, NULL);
    if (hwndGraphic == NULL) {
        // Without the window no message would ever come.
        std::fputs("shapeloom: the main window cannot be created\n", stderr);
        std::exit(1);
    }
    ShowWindow(hwndGraphic, cmdShow);

    // The arrays keep their room for 150 points; from here on n counts the points entered.
    fpol.n = 0;
    epol.n = 0;
    // With the starting values of 100 this gives 100 + 25600 + 6553600 = 6579300, a grey.
    dcol = (std::uint32_t)(dR % 256) + 256u * (std::uint32_t)(dG % 256) +
           65536u * (std::uint32_t)(dB % 256);

    // One paint record for the whole run: every primitive draws through it.
    BeginPaint(hwndGraphic, &ps1);
    while (GetMessageA(&msg, NULL, 0, 0)) {
        // An open dialog gets each message first; one it has handled must not be dispatched a
        // second time.
        if (hwndFindDialog == NULL || !IsDialogMessageA(hwndFindDialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    EndPaint(hwndGraphic, &ps1);
    return 0;
}

// Besides drawing, this is where polygon points are added, so a call in a polygon mode can change
// fpol or epol.
void OpdateDraw(int x) {
    if (which == NONE || fs == 0)
        return;
    // lcol is a single save slot, so nothing called before the restore below may use it; FillRect
    // and Morph do.
    lcol = col;
    col = dcol;
    if (x != 0)
        SetROP2(ps1.hdc, R2_XORPEN);
    const int dx = cursor.x - first.x;
    const int dy = cursor.y - first.y;
    switch (which) {
    case LINE:
        drawline(first.x, first.y, cursor.x, cursor.y);
        break;
    case CIRCLE:
        // The sum in 64 bits: the same radius as 32-bit arithmetic for every pointer position
        // a window can report, without overflow for the rest.
        drawcircle(first.x, first.y,
                   (int)std::sqrt((double)((long long)dx * dx + (long long)dy * dy)));
        break;
    case ELLIPSE:
        drawellipse(first.x, first.y, std::abs(dx), std::abs(dy));
        break;
    case F_POLYGON:
        // A polygon holds at most fs - 1 points. The first release raises fs to 2 and the next
        // draw stores point 0; later draws at the same stage add nothing. As fs stops at 150, n
        // stops at 149, within the array.
        if (fpol.n < fs - 1) {
            fpol.pnts[fpol.n] = cursor;
            fpol.n++;
        }
        drawpolygon(fpol);
        break;
    case E_POLYGON:
        // The second polygon never gets more points than the first.
        if (epol.n >= fpol.n) {
            drawpolygon(epol);
        } else {
            if (epol.n < fs - 1) {
                epol.pnts[epol.n] = cursor;
                epol.n++;
            }
            drawpolygon(epol);
        }
        break;
    default:
        break;
    }
    col = lcol;
    SetROP2(ps1.hdc, R2_COPYPEN);
}

// Line, Circle and Ellipse: choosing the current mode again switches back to NONE.
static void shapemode(HWND hwnd, Ewhich mode) {
    HMENU hmenu = GetMenu(hwnd);
    if (which == mode) {
        CheckMenuItem(hmenu, mode, MF_UNCHECKED);
        which = NONE;
        return;
    }
    for (int item = LINE; item <= ELLIPSE; item++)
        CheckMenuItem(hmenu, item, item == mode ? MF_CHECKED : MF_UNCHECKED);
    which = mode;
}

// Leaves only the chosen polygon's own drawing command enabled; the right mouse button ends the
// mode and enables the others again.
static void polygonmode(HWND hwnd, Ewhich mode) {
    HMENU hmenu = GetMenu(hwnd);
    const UINT grayed[] = {1, 2, 3, (UINT)(mode == F_POLYGON ? 5 : 4), 9};
    for (UINT item : grayed)
        EnableMenuItem(hmenu, item, MF_GRAYED);
    for (UINT item = 1; item <= 3; item++)
        CheckMenuItem(hmenu, item, MF_UNCHECKED);
    which = mode;
}

LRESULT CALLBACK VezuMenuWndProc(HWND hwnd, UINT mMsg, WPARAM wParam, LPARAM lParam) {
    switch (mMsg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;

    case WM_KEYDOWN:
        switch (wParam) {
        case 0x71: // F2
            SendMessageA(hwnd, WM_COMMAND, 1, 0);
            break;
        case 0x72: // F3
            SendMessageA(hwnd, WM_COMMAND, 2, 0);
            break;
        case 0x73: // F4
            SendMessageA(hwnd, WM_COMMAND, 3, 0);
            break;
        case 0x0D: // Enter: start a shape at the pointer, or finish it
            if (fs == 0) {
                fs = 1;
                first = cursor;
            } else if (fs == 1) {
                OpdateDraw(0);
                fs = 0;
            }
            break;
        case 0x1B: // Escape: remove the rubber band or the outline
            OpdateDraw(1);
            fs = 0;
            break;
        }
        return 0;

    case WM_COMMAND:
        switch (wParam) {
        case 1:
            shapemode(hwnd, LINE);
            break;
        case 2:
            shapemode(hwnd, CIRCLE);
            break;
        case 3:
            shapemode(hwnd, ELLIPSE);
            break;
        case 4:
            polygonmode(hwnd, F_POLYGON);
            break;
        case 5:
            SetActiveWindow(hwndFindDialog);
            polygonmode(hwnd, E_POLYGON);
            break;
        case 9:
            SetROP2(ps1.hdc, R2_XORPEN);
            // Runs to its end inside this handler, so no further message is fetched until the last
            // frame is done.
            Morph(fpol, epol, fpol.col, epol.col, 50, 600000);
            col = dcol;
            SetROP2(ps1.hdc, R2_COPYPEN);
            break;
        case 101:
            if (hwndFindDialog != NULL)
                SetActiveWindow(hwndFindDialog);
            else
                hwndFindDialog = CreateDialogParamA(hInst, MAKEINTRESOURCE(11), hwnd, lpitFind, 0);
            break;
        case 6:
            // The default handling of SC_CLOSE destroys the window, and WM_DESTROY then ends the
            // message loop.
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        return 0;

    case WM_MOUSEMOVE:
        // Must run before cursor changes, since it has to hit the same pixels again. On the first
        // move nothing has been drawn yet, but cursor still equals first: a line or ellipse then
        // plots nothing, and a circle of radius 0 plots its centre eight times, which XOR cancels.
        if (fs == 1)
            OpdateDraw(1); // removes the rubber band of the previous position
        cursor.x = LOWORD(lParam);
        cursor.y = HIWORD(lParam);
        if (fs < 2)
            OpdateDraw(1);
        return 0;

    case WM_LBUTTONDOWN:
        // Later clicks of a polygon do their work on release, so the press is ignored.
        if (fs != 0)
            return 0;
        if (which == F_POLYGON) {
            fpol.col = dcol;
            // OpdateDraw returns at stage 0, and at stage 1 it cannot add a point, so the old
            // outline is drawn exactly as stored. Only then may n be cleared.
            fs = 1;
            OpdateDraw(1); // the old outline once more: it disappears
            fpol.n = 0;
        }
        if (which == E_POLYGON) {
            epol.col = dcol;
            fs = 1;
            OpdateDraw(1);
            epol.n = 0;
        }
        fs = 1;
        first = cursor;
        return 0;

    case WM_LBUTTONUP:
        // Releasing with Shift held drops the shape: with fs at 0, neither branch below draws it.
        if (wParam & MK_SHIFT) {
            OpdateDraw(1);
            fs = 0;
        }
        if (which < F_POLYGON) {
            if (fs == 1) {
                // Copy mode repaints the rubber band's pixels in the plain drawing colour instead
                // of a mix with the background.
                OpdateDraw(0);
                fs = 0;
            }
        } else if (fs != 0) {
            // Erases the outline without the new point; after fs has grown, the second call adds
            // cursor as a point and draws the longer outline.
            OpdateDraw(1);
            if (fs < 150)
                fs++;
            OpdateDraw(1);
        }
        return 0;

    case WM_RBUTTONDOWN:
        if (which < F_POLYGON)
            return 0;
        // The points and their count stay, so the finished polygon is ready for the morph.
        fs = 0;
        {
            HMENU hmenu = GetMenu(hwnd);
            const UINT items[] = {1, 2, 3, 4, 5, 9};
            for (UINT item : items)
                EnableMenuItem(hmenu, item, MF_ENABLED);
        }
        which = NONE;
        return 0;
    }
    return DefWindowProcA(hwnd, mMsg, wParam, lParam);
}
