# Fails when a subsystem includes one above it: includes run top-down,
# app -> compiler, snmp, dcp -> commparams, requests, update, gsdml -> state -> lang -> common.
set(rank_common 0)
set(rank_lang 1)
set(rank_state 2)
set(rank_commparams 3)
set(rank_requests 3)
set(rank_update 3)
set(rank_gsdml 3)
set(rank_compiler 4) # reads both documents' types
set(rank_snmp 4)     # tests the request table's rows
set(rank_dcp 4)      # names devices from the communication parameters
set(rank_app 5)
file(GLOB files "${SRC}/*/*.h" "${SRC}/*/*.cpp")
set(faults "")
foreach(f ${files})
  get_filename_component(dir ${f} DIRECTORY)
  get_filename_component(sub ${dir} NAME)
  file(STRINGS ${f} lines REGEX "^#include \"[a-z]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" to "${line}")
    if(NOT to STREQUAL sub AND NOT rank_${to} LESS rank_${sub})
      string(APPEND faults "${f}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes against the layers:\n${faults}")
endif()
