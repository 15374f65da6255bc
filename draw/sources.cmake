# shapeloom's sources and resource script, listed once: for this folder's build over the Win32
# stand-in and for the real Windows build (cmake/windows).
set(shapeloom_sources raster.cpp epolygon.cpp shapeloom.cpp finddlg.cpp)
list(TRANSFORM shapeloom_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(shapeloom_rc ${CMAKE_CURRENT_LIST_DIR}/shapeloom.rc)
# What windres reads beside the script.
set(shapeloom_rc_inputs ${CMAKE_CURRENT_LIST_DIR}/hand.cur ${CMAKE_CURRENT_LIST_DIR}/rcdefs.h)
