# Writes the module's export list: the template's entries followed by every public function of
# the cairo archive (global text symbols named cairo_*). PREFIX is the C symbol prefix of the
# target: "_" on 32-bit Windows, empty on 64-bit, where cairo's own _cairo_* names would
# otherwise look public. Run with -DNM= -DARCHIVE= -DPREFIX= -DTEMPLATE= -DOUTPUT=.
execute_process(COMMAND ${NM} -g --defined-only ${ARCHIVE}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${ARCHIVE}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T ${PREFIX}cairo_[A-Za-z0-9_]+" lines "${symbols}")
set(names)
foreach(line ${lines})
  string(REGEX REPLACE ".* T ${PREFIX}" "" name "${line}")
  list(APPEND names "  ${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
if(NOT names)
  message(FATAL_ERROR "no cairo functions found in ${ARCHIVE}")
endif()
file(READ ${TEMPLATE} head)
string(REPLACE ";" "\n" body "${names}")
file(WRITE ${OUTPUT} "${head}${body}\n")
