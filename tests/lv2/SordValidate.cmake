# Runs sord_validate on the bundle's Turtle with the LV2 schemas; passes only
# on "Found 0 errors".
file(GLOB bundle_files ${BUNDLE}/*.ttl)
execute_process(COMMAND ${SORD_VALIDATE} ${SCHEMAS} ${bundle_files}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(NOT rc EQUAL 0 OR NOT "${out}${err}" MATCHES "Found 0 errors")
  message(FATAL_ERROR "sord_validate found problems in ${BUNDLE}")
endif()
