// shapeloom's colour dialog: three scroll bars set the drawing colour, a swatch shows it.
#include "draw/shapeloom.h"

#include "draw/raster.h"

int dR = 100, dG = 100, dB = 100;
PAINTSTRUCT ps2;    // the dialog's paint record
PAINTSTRUCT tempps; // where ps1 waits while the dialog paints

INT_PTR CALLBACK FindDlgProc(HWND hdlg, UINT mMsg, WPARAM wParam, LPARAM lParam) {
    switch (mMsg) {
    case WM_INITDIALOG:
        // Fresh bars show the stored values from the start, not a thumb at the far left.
        SetScrollRange(GetDlgItem(hdlg, 106), SB_CTL, 1, 256, FALSE);
        SetScrollPos(GetDlgItem(hdlg, 106), SB_CTL, dR, FALSE);
        SetScrollRange(GetDlgItem(hdlg, 107), SB_CTL, 1, 256, FALSE);
        SetScrollPos(GetDlgItem(hdlg, 107), SB_CTL, dG, FALSE);
        SetScrollRange(GetDlgItem(hdlg, 108), SB_CTL, 1, 256, FALSE);
        SetScrollPos(GetDlgItem(hdlg, 108), SB_CTL, dB, FALSE);
        return TRUE;

    case WM_PAINT:
        // The swatch: the primitives draw into the dialog for the length of one paint.
        BeginPaint(hwndFindDialog, &ps2);
        tempps = ps1;
        ps1 = ps2;
        FillRect(240, 260, 4, 23, dcol);
        ps1 = tempps;
        EndPaint(hwndFindDialog, &ps2);
        return TRUE;

    case WM_COMMAND:
        if (wParam == IDCANCEL) {
            DestroyWindow(hdlg);
            hwndFindDialog = NULL;
        }
        return TRUE;

    case WM_MOVE:
        return TRUE;

    case WM_HSCROLL: {
        HWND bar = (HWND)lParam;
        int* v;
        switch (GetDlgCtrlID(bar)) {
        case 106:
            v = &dR;
            break;
        case 107:
            v = &dG;
            break;
        case 108:
            v = &dB;
            break;
        default:
            return TRUE;
        }
        // The thumb shows the value as it stood before this event.
        SetScrollRange(bar, SB_CTL, 1, 256, TRUE);
        SetScrollPos(bar, SB_CTL, *v, TRUE);
        switch (LOWORD(wParam)) {
        case SB_LINELEFT:
            if (*v > 1)
                *v -= 1;
            break;
        case SB_LINERIGHT:
            if (*v < 256)
                *v += 1;
            break;
        case SB_PAGELEFT:
            if (*v > 10)
                *v -= 10;
            break;
        case SB_PAGERIGHT:
            if (*v < 246)
                *v += 10;
            break;
        case SB_THUMBPOSITION:
            *v = HIWORD(wParam);
            break;
        case SB_ENDSCROLL:
            if (*v < 256)
                *v += 1;
            break;
        }
        // Stored values 1 to 256 are channel values 0 to 255.
        dcol = ((unsigned)(dR - 1) & 0xFF) + 256u * ((unsigned)(dG - 1) & 0xFF) +
               65536u * ((unsigned)(dB - 1) & 0xFF);
        InvalidateRect(hdlg, NULL, FALSE);
        return TRUE;
    }
    }
    return FALSE;
}
