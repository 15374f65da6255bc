# PROGRAM answers --help, -h and --version on standard output with status 0, and refuses any
# other argument in one line on standard error with status 2, all without a display: the
# answer comes before the program would open its window.
get_filename_component(name ${PROGRAM} NAME)
set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    --unset=RETRO_PLAYBACK)

function(run)
  execute_process(COMMAND ${no_display} ${PROGRAM} ${ARGN} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(fail what)
  message(FATAL_ERROR "${name} ${what}\nstatus: ${status}\nstdout: ${out}\nstderr: ${err}")
endfunction()

# {arguments, what standard output begins with}
foreach(case "--help|usage: ${name} " "-h|usage: ${name} " "--version|${name} [0-9]+\\.[0-9]+\n$")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 argument)
  list(GET case 1 expected)
  run(${argument})
  if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "^${expected}")
    fail("${argument}: expected status 0 and '${expected}' on standard output")
  endif()
endforeach()

foreach(arguments "plot" "--plot" "-x" "--help|--version" "--version|x")
  string(REPLACE "|" ";" arguments "${arguments}")
  run(${arguments})
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines line_count)
  if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT line_count EQUAL 1
     OR NOT err MATCHES "^${name}: .*; try '${name} --help'\n$")
    fail("${arguments}: expected status 2 and one line on standard error")
  endif()
endforeach()

# What the refusal quotes reaches the terminal escaped and cut short: a terminal's control
# sequence, and an argument of 131 000 bytes.
string(ASCII 27 esc)
string(ASCII 7 bel)
string(REPEAT "a" 131000 long)
foreach(arguments "--${esc}]0;pwned${bel}${esc}[2J" "${esc}[2J" "--version|${esc}[2J" "--${long}")
  string(REPLACE "|" ";" arguments "${arguments}")
  run(${arguments})
  string(LENGTH "${err}" length)
  if(NOT status EQUAL 2 OR err MATCHES "[${esc}${bel}]" OR length GREATER 400
     OR NOT err MATCHES "^${name}: [^\n]*; try '${name} --help'\n$")
    fail("refusing a hostile argument: expected status 2 and one escaped line of modest length")
  endif()
endforeach()
if(NOT err MATCHES "'--a+\\.\\.\\.'")
  fail("--${long}: expected the argument cut short with ...")
endif()
run("--${esc}[2J")
if(NOT err MATCHES "'--\\\\x1B\\[2J'")
  fail("expected the escape shown as \\x1B")
endif()

# The name the program was started under is outside text too: a copy named with a control
# sequence names itself escaped.
set(copy_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_renamed)
file(MAKE_DIRECTORY ${copy_dir})
file(COPY_FILE ${PROGRAM} "${copy_dir}/x${esc}[2J")
execute_process(COMMAND ${no_display} "${copy_dir}/x${esc}[2J" --bogus RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
file(REMOVE_RECURSE ${copy_dir})
if(NOT status EQUAL 2
   OR NOT err MATCHES "^x\\\\x1B\\[2J: unknown option '--bogus'; try 'x\\\\x1B\\[2J --help'\n$")
  fail("a copy named x\\e[2J: expected its name escaped")
endif()

# A help text that cannot be written is told, not taken for success.
execute_process(COMMAND ${no_display} ${PROGRAM} --help RESULT_VARIABLE status
                OUTPUT_FILE /dev/full ERROR_VARIABLE err TIMEOUT 10)
set(out "")
if(NOT status EQUAL 1 OR NOT err MATCHES "^${name}: cannot write to standard output: ")
  fail("--help >/dev/full: expected status 1 and a message")
endif()
