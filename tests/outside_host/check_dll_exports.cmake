# Checks that a DLL exports the class CTextEdit and nothing else.
#
#   cmake -DOBJDUMP=<objdump for PE files> -DDLL=<path>/Brenlo.dll -P check_dll_exports.cmake
#
# Reads the export name table that objdump -p prints. Every name must be a
# member of CTextEdit (Itanium mangling: _ZN9CTextEdit... or, for a const
# member, _ZNK9CTextEdit...), and the lifecycle members that every host
# needs (default and copy constructor, destructor, assignment) must be there.
# An export of anything else (a runtime or template symbol pulled in by
# the link, a test hook, an undecorated function) fails the check by name.

cmake_minimum_required(VERSION 3.25)

foreach(var OBJDUMP DLL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_dll_exports.cmake: pass -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS "${DLL}")
  message(FATAL_ERROR "check_dll_exports.cmake: ${DLL} does not exist; build the library first")
endif()

execute_process(
  COMMAND "${OBJDUMP}" -p "${DLL}"
  OUTPUT_VARIABLE dump
  ERROR_VARIABLE dump_error
  RESULT_VARIABLE dump_result)
if(NOT dump_result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed (${dump_result}): ${dump_error}")
endif()

# The name table: "[Ordinal/Name Pointer] Table" followed by one
# "\t[   0] name" line per export, up to the next empty line.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" table_start)
if(table_start EQUAL -1)
  message(FATAL_ERROR "${DLL} has no export name table: it exports nothing, not even CTextEdit")
endif()
string(SUBSTRING "${dump}" ${table_start} -1 table)
string(REPLACE "\n" ";" table_lines "${table}")
list(REMOVE_AT table_lines 0)

set(exports)
foreach(line IN LISTS table_lines)
  if(line MATCHES "^[ \t]*$")
    break()
  endif()
  if(line MATCHES "^[ \t]*\\[ *[0-9]+\\] +([^ \t]+)")
    list(APPEND exports "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(foreign)
foreach(name IN LISTS exports)
  if(NOT name MATCHES "^_ZNK?9CTextEdit")
    list(APPEND foreign "${name}")
  endif()
endforeach()

set(missing)
foreach(name
    _ZN9CTextEditC1Ev        # CTextEdit()
    _ZN9CTextEditC1ERKS_     # CTextEdit(const CTextEdit&)
    _ZN9CTextEditD1Ev        # ~CTextEdit()
    _ZN9CTextEditaSERKS_)    # operator=(const CTextEdit&)
  if(NOT name IN_LIST exports)
    list(APPEND missing "${name}")
  endif()
endforeach()

list(LENGTH exports count)
if(foreign OR missing)
  set(report "${DLL} exports ${count} names; it must export CTextEdit and nothing else.")
  if(foreign)
    list(JOIN foreign "\n  " foreign_text)
    string(APPEND report "\nExported but not members of CTextEdit (keep them out of the "
           "export table: no dllexport, no export-all linking):\n  ${foreign_text}")
  endif()
  if(missing)
    list(JOIN missing "\n  " missing_text)
    string(APPEND report "\nMembers of CTextEdit that are not exported (is the class "
           "still declared dllexport while the DLL is built?):\n  ${missing_text}")
  endif()
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "${DLL}: ${count} exports, all members of CTextEdit")
