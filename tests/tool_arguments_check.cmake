# The screenshot maker and its script: --help (or -h) alone prints the usage on stdout with status
# 0; any other option, or a wrong count of arguments, prints it on stderr with status 2. Neither
# writes a file then.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Each case: the command's status, the stream the usage goes to, then its arguments, split by |.
# The maker takes one file name, the script nothing (run so, it remakes the README's picture).
set(both "0|stdout|--help" "0|stdout|-h" "2|stderr|--bogus" "2|stderr|-"
         "2|stderr|--help|out.png" "2|stderr|a.png|b.png")
set(TOOL_cases ${both} "2|stderr")
set(SCRIPT_cases ${both} "2|stderr|out.png")
foreach(which TOOL SCRIPT)
  set(command "${${which}}")
  foreach(case IN LISTS ${which}_cases)
    string(REPLACE "|" ";" fields "${case}")
    list(POP_FRONT fields status stream)
    execute_process(COMMAND "${command}" ${fields} WORKING_DIRECTORY "${WORK}"
                    RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(said "${command} ${fields}: status ${got}, stdout \"${out}\", stderr \"${err}\"")
    if(stream STREQUAL "stdout")
      set(usage "${out}")
      set(other "${err}")
    else()
      set(usage "${err}")
      set(other "${out}")
    endif()
    if(NOT got STREQUAL status OR NOT usage MATCHES "^usage: " OR NOT other STREQUAL "")
      message(SEND_ERROR "${said}; expected status ${status} and the usage on ${stream} alone")
    endif()
    file(GLOB written "${WORK}/*")
    if(written)
      message(SEND_ERROR "${said}; wrote ${written}")
      file(REMOVE ${written})
    endif()
  endforeach()
endforeach()
