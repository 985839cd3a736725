# The scroll bars' ranges and steps, as the window's design (ui/Unit1.ui) has
# them, for the documents and for the tests and tools that run without the
# window. Written once, in the design: a change there reaches the man pages,
# the metainfo, LIESMICH and these programs at the next build.
#
# include(ScrollBarRanges) sets, for APERTURE (ScrollBar1, in micrometres) and
# WAVELENGTH (ScrollBar2, in nanometres):
#   ONDULIX_<BAR>_MINIMUM, _MAXIMUM, _SINGLE_STEP, _PAGE_STEP   the design's numbers
# and the aperture's in millimetres, as the documents write them (at least
# two decimals: 0.02, 0.30, 0.001), in English and German:
#   ONDULIX_APERTURE_<MINIMUM|MAXIMUM|SINGLE_STEP|PAGE_STEP>_MM and ..._MM_DE
# In script mode (cmake -DINPUT=… -DOUTPUT=… [-DUI=…] -P ScrollBarRanges.cmake)
# it fills these into INPUT, keeping every other @…@ (LIESMICH's @VERSION@,
# @SIZE:…@ and @FIRST_VISIT:…@) as it is.

if(NOT UI)
  if(PROJECT_SOURCE_DIR)
    set(UI ${PROJECT_SOURCE_DIR}/ui/Unit1.ui)
  else()
    set(UI ${CMAKE_CURRENT_LIST_DIR}/../ui/Unit1.ui)
  endif()
endif()
file(READ ${UI} ondulix_ui_text)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${UI})
endif()

# A property of the widget @p widget: the first <number> (or <double>) of
# that name after the widget's opening tag.
function(ondulix_ui_property widget property kind variable)
  string(FIND "${ondulix_ui_text}" "name=\"${widget}\"" start)
  if(start LESS 0)
    message(FATAL_ERROR "${UI} has no ${widget}")
  endif()
  string(SUBSTRING "${ondulix_ui_text}" ${start} -1 rest)
  # The widget ends at the next widget's opening tag.
  string(FIND "${rest}" "<widget " end)
  string(SUBSTRING "${rest}" 0 ${end} rest)
  if(NOT rest MATCHES "<property name=\"${property}\"[^>]*>[ \t\r\n]*<${kind}>([^<]*)</${kind}>")
    message(FATAL_ERROR "${UI}: ${widget} has no ${property}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# Micrometres as millimetres, with at least two decimals.
function(ondulix_millimetres micrometres variable german)
  math(EXPR whole "${micrometres} / 1000")
  math(EXPR thousandths "${micrometres} % 1000 + 1000")
  string(SUBSTRING ${thousandths} 1 3 decimals)
  string(REGEX REPLACE "([0-9][0-9])0$" "\\1" decimals ${decimals})
  set(${variable} "${whole}.${decimals}" PARENT_SCOPE)
  set(${german} "${whole},${decimals}" PARENT_SCOPE)
endfunction()

foreach(pair "ScrollBar1|APERTURE" "ScrollBar2|WAVELENGTH")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 bar)
  list(GET pair 1 name)
  foreach(property minimum maximum singleStep pageStep)
    string(REGEX REPLACE "([A-Z])" "_\\1" upper ${property})
    string(TOUPPER ${upper} upper)
    ondulix_ui_property(${bar} ${property} number ONDULIX_${name}_${upper})
  endforeach()
endforeach()
# ScrollBar1 counts micrometres and its field shows millimetres.
ondulix_ui_property(ScrollBar1 displayScale double scale)
if(NOT scale STREQUAL "0.001")
  message(FATAL_ERROR "${UI}: ScrollBar1's displayScale is ${scale}, not the 0.001 of micrometres to millimetres")
endif()
foreach(property MINIMUM MAXIMUM SINGLE_STEP PAGE_STEP)
  ondulix_millimetres(${ONDULIX_APERTURE_${property}} ONDULIX_APERTURE_${property}_MM ONDULIX_APERTURE_${property}_MM_DE)
endforeach()
unset(ondulix_ui_text)

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT INPUT OR NOT OUTPUT)
    message(FATAL_ERROR "usage: cmake -DINPUT=FILE -DOUTPUT=FILE [-DUI=Unit1.ui] -P ScrollBarRanges.cmake")
  endif()
  # configure_file() would empty every other @NAME@; these keep theirs.
  set(VERSION "@VERSION@")
  configure_file(${INPUT} ${OUTPUT} @ONLY)
endif()
