# The Windows program as it ships, read without running it: a window program that imports only
# Windows' own DLLs, with its manifest, icon and version in its resources; the zip's contents; and
# the installer asking for no administrator rights.
# cmake -DBUILD=<windows build> -DSOURCE=<source dir> -DVERSION=<x.y> -DOBJDUMP=... -DWRESTOOL=... -DICOTOOL=... -DSCRATCH=<dir> -P
cmake_minimum_required(VERSION 3.25)
set(package sunmirrors-${VERSION}-windows-x86_64)
set(exe ${BUILD}/${package}/sunmirrors.exe)
set(zip ${BUILD}/${package}.zip)
set(installer ${BUILD}/${package}-setup.exe)
foreach(file ${exe} ${zip} ${installer})
  if(NOT EXISTS ${file})
    # The test's SKIP_REGULAR_EXPRESSION.
    message("no Windows build: ${file} is missing (scripts/windows makes it)")
    return()
  endif()
endforeach()
set(failures 0)
function(fail what)
  message(SEND_ERROR "${what}")
endfunction()
function(run output)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${err}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()
# A folder of this run's own: copies of the test may run at once.
string(RANDOM LENGTH 12 run)
set(SCRATCH ${SCRATCH}/${run})
file(MAKE_DIRECTORY ${SCRATCH})

# Linked statically: no GCC runtime, winpthread, SDL, freetype or harfbuzz DLL beside it.
set(windows_dlls advapi32 bcrypt cfgmgr32 comctl32 comdlg32 dwmapi gdi32 hid imm32 kernel32
    msvcrt ntdll ole32 oleaut32 setupapi shcore shell32 user32 uuid uxtheme version winmm ws2_32)
run(headers ${OBJDUMP} -p ${exe})
if(NOT headers MATCHES "Subsystem[ \t]+00000002")
  fail("not a window program (GUI subsystem): no -mwindows")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  fail("objdump lists no imported DLL")
endif()
foreach(import ${imports})
  string(REGEX REPLACE "DLL Name: (.+)\\.[dD][lL][lL]" "\\1" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST windows_dlls AND NOT dll MATCHES "^api-ms-win-")
    fail("imports ${dll}.dll, which Windows does not have")
  endif()
endforeach()
run(symbols ${OBJDUMP} -h ${exe})
if(symbols MATCHES "\\.debug_")
  fail("the shipped program is not stripped")
endif()

# The manifest, as Windows reads it at the start.
run(resources ${WRESTOOL} -l ${exe})
string(REGEX MATCHALL "--type=24 --name=1 " manifests "${resources}")
list(LENGTH manifests count)
if(NOT count EQUAL 1)
  fail("${count} manifests (resource 24/1); Windows reads one: ${resources}")
endif()
run(manifest ${WRESTOOL} -x --raw --type=24 --name=1 ${exe})
foreach(needed
        "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>"
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"
        "<requestedExecutionLevel level=\"asInvoker\"")
  string(FIND "${manifest}" "${needed}" at)
  if(at LESS 0)
    fail("the manifest lacks ${needed}")
  endif()
endforeach()

# The icon Explorer and the Start menu show, at every size the theme has up to 256.
run(ignored ${WRESTOOL} -x --type=14 -o ${SCRATCH}/icon.ico ${exe})
run(icons ${ICOTOOL} -l ${SCRATCH}/icon.ico)
foreach(size 16 24 32 48 64 128 256)
  if(NOT icons MATCHES "--width=${size} --height=${size} --bit-depth=32")
    fail("the icon has no ${size}x${size} image in 32 bits: ${icons}")
  endif()
endforeach()

# The version Explorer's properties show.
run(ignored ${WRESTOOL} -x --raw --type=16 -o ${SCRATCH}/version.res ${exe})
file(STRINGS ${SCRATCH}/version.res version_strings ENCODING UTF-16LE)
foreach(pair "ProductVersion;${VERSION}" "FileDescription;Sun-tracking mirrors"
             "OriginalFilename;sunmirrors.exe")
  list(GET pair 0 key)
  list(GET pair 1 value)
  list(FIND version_strings "${key}" at)
  math(EXPR next "${at} + 1")
  list(LENGTH version_strings length)
  if(at LESS 0 OR next GREATER_EQUAL length)
    fail("the version resource has no ${key}")
  else()
    list(GET version_strings ${next} found)
    if(NOT found STREQUAL value)
      fail("the version resource's ${key} is '${found}', not '${value}'")
    endif()
  endif()
endforeach()

# The zip: one folder with the program, the readme and the licences, the program as staged.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(FILTER listing EXCLUDE REGEX "/$")
list(SORT listing)
set(expected_listing "")
foreach(file licences/DejaVu.txt licences/FreeType.txt licences/HarfBuzz.txt licences/SDL3.txt
             licences/SDL3_ttf.txt licences/sunmirrors.txt readme.txt sunmirrors.exe)
  list(APPEND expected_listing ${package}/${file})
endforeach()
if(NOT listing STREQUAL expected_listing)
  fail("the zip holds\n  ${listing}\nnot\n  ${expected_listing}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${SCRATCH})
foreach(file ${expected_listing})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${file} ${BUILD}/${file}
                  RESULT_VARIABLE different)
  if(different)
    fail("${file} in the zip is not the staged one")
  endif()
endforeach()
# The program's own licence is the repository's, word for word.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${package}/licences/sunmirrors.txt
                        ${SOURCE}/LICENSE RESULT_VARIABLE different)
if(different)
  fail("licences/sunmirrors.txt in the zip is not LICENSE")
endif()
file(READ ${SCRATCH}/${package}/readme.txt readme HEX)
if(NOT readme MATCHES "0d0a")
  fail("readme.txt has no Windows line ends")
endif()

# The installer runs as the user who starts it: no elevation prompt.
run(installer_manifest ${WRESTOOL} -x --raw --type=24 ${installer})
if(NOT installer_manifest MATCHES "requestedExecutionLevel level=\"asInvoker\"")
  fail("the installer asks for more than the user's rights: ${installer_manifest}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
