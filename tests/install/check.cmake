# Installs BUILD_DIR into PREFIX (emptied first) and checks that the expected files arrive.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected bin/fx share/man/man1/fx.1)
foreach(program curvex skyrook shapeloom)
  list(APPEND expected bin/${program} share/applications/${program}.desktop
       share/icons/hicolor/scalable/apps/${program}.svg share/man/man1/${program}.1)
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
