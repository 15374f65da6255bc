# The layers of the source tree and who may include whom. Dependencies point one way:
# programs -> stand-ins (dosgfx/pc, win) -> host. Each folder lists the folders its code may
# include; tests/layers checks every #include of the tree against this table. A sub-folder
# named here is a layer of its own (the host's rooms: each host includes the seam in host/, and
# the stand-ins include the seam alone); any other sub-folder belongs to the layer above it.
# The window and the page play and record scripts with host/script. SDL stands for SDL's headers.
set(RETRO_LAYERS entry host host/sdl host/script host/web host/manual pc dosgfx win plotter game
    draw tools)
# The entry quotes the arguments it refuses with the host's quoting (retro_text) alone.
set(RETRO_LAYER_entry entry host)
set(RETRO_LAYER_host host host/sdl host/script host/web)
set(RETRO_LAYER_host/sdl host/sdl host/script host SDL)
set(RETRO_LAYER_host/script host/script host)
set(RETRO_LAYER_host/web host/web host/script host)
set(RETRO_LAYER_host/manual host/manual host)
set(RETRO_LAYER_pc pc host entry)
set(RETRO_LAYER_dosgfx dosgfx pc host)
set(RETRO_LAYER_win win host entry)
set(RETRO_LAYER_plotter plotter dosgfx pc)
set(RETRO_LAYER_game game dosgfx pc)
set(RETRO_LAYER_draw draw win)
# fx links retro_text alone of the host (its quoting of outside text and UTF-8), and the process
# entry's reading of the common options.
set(RETRO_LAYER_tools tools plotter host entry)
# Folders whose headers are included as the platform's own (<graphics.h>, <windows.h>).
set(RETRO_SYSTEM_FOLDERS pc dosgfx win)

# retro_public_folders(TARGET FOLDER...): code that uses TARGET includes "FOLDER/name.h" for each
# FOLDER and nothing else of the tree. The folders are reached through links in a directory of
# the target's own, so that the project root is on no library's include path and a program
# cannot include the host by accident.
function(retro_public_folders target)
  set(dir ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${dir})
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()
