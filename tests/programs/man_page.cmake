# PAGE (NAME.SECTION) renders with man-db (Debian man-db) at 80 columns without a warning from
# man or groff, headed NAME(SECTION) with a NAME line.
find_program(MAN man)
if(NOT MAN)
  message(FATAL_ERROR "man is missing (Debian man-db; scripts/setup --test installs it)")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat
          ${MAN} --warnings -l ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE}: status ${status}\n${err}")
endif()
get_filename_component(name ${PAGE} NAME_WE)
string(REGEX REPLACE ".*\\." "" section ${PAGE})
string(TOUPPER ${name} title)
if(NOT out MATCHES "^${title}\\(${section}\\)" OR NOT out MATCHES "\nNAME\n +${name} +- ")
  message(FATAL_ERROR
          "man -l ${PAGE}: no page headed ${title}(${section}) with a NAME line\n${out}")
endif()
