/* The window-system constants shapeloom.rc uses, with their Win32 values, so that the resource
   script compiles the same for the stand-in and for the real Windows build. */
#ifndef SHAPELOOM_RCDEFS_H
#define SHAPELOOM_RCDEFS_H

#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define SS_LEFT 0x0L
#define SBS_HORZ 0x0L

#endif
