# Writes the module's export list: the template's entries followed by every public function of
# the cairo archive (global text symbols named cairo_*; 32-bit Windows prefixes C names with _).
# Run with -DNM= -DARCHIVE= -DTEMPLATE= -DOUTPUT=.
execute_process(COMMAND ${NM} -g --defined-only ${ARCHIVE}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${ARCHIVE}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T _cairo_[A-Za-z0-9_]+" lines "${symbols}")
set(names)
foreach(line ${lines})
  string(REGEX REPLACE ".* T _" "" name "${line}")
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
