# lv2info, with only the system specifications and the built bundle on its
# path, describes both plug-ins with their ports, latency port and presets.
set(ENV{LV2_PATH} "${BUNDLE}/..:${VOCABULARIES}")
foreach(uri https://quillmere.audio/plugins/vantor https://quillmere.audio/plugins/vantor-mono)
  execute_process(COMMAND ${LV2INFO} ${uri} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lv2info ${uri} failed: ${err}")
  endif()
  foreach(expected "Class:             Compressor Plugin" "Has latency:       yes, reported by port 12"
          "Symbol:      threshold" "Symbol:      sidechain" "Sex, Drums, Rock'n'Roll" "HiRes Power Bass 1"
          "Author:            Quillmere Audio")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "lv2info ${uri} does not show \"${expected}\":\n${out}")
    endif()
  endforeach()
endforeach()
