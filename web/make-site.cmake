# Puts the site together in SITE: the page's files from PAGE_DIR, the
# program's ondulix.js and ondulix.wasm and Qt's qtloader.js from
# PROGRAM_DIR, the icon; names the service worker's cache and the files'
# version after their hash; writes a gzip and a brotli copy of each file
# that shrinks, for servers that serve precompressed files. Then the same
# page as one file that runs from disk, SINGLE: the scripts inlined, the
# program's gzip copy in base64, the icon as a data address.
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
foreach(name ondulix.js ondulix.wasm qtloader.js)
  file(COPY ${PROGRAM_DIR}/${name} DESTINATION ${SITE})
endforeach()
file(COPY ${ICON} DESTINATION ${SITE})
string(REPLACE "," ";" PAGE_FILES "${PAGE_FILES}")

# The version: a hash of everything the site and the file hold.
set(digest "")
foreach(name ondulix.js ondulix.wasm qtloader.js ondulix.svg)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND digest ${hash})
endforeach()
foreach(name ${PAGE_FILES} load-site.js load-file.js)
  file(SHA256 ${PAGE_DIR}/${name} hash)
  string(APPEND digest ${hash})
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING ${digest} 0 12 VERSION)
file(SIZE ${SITE}/ondulix.wasm WASM_SIZE)

# A script's text, to stand inside the page's <script> element.
function(inline_script file variable)
  file(READ ${file} text)
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${file} holds </script and cannot stand inside the page")
  endif()
  set(${variable} "  <script>\n${text}\n  </script>\n" PARENT_SCOPE)
endfunction()

# A file's bytes in base64, on one line.
function(base64 file variable)
  execute_process(COMMAND base64 -w 0 ${file} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "base64 of ${file} failed")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(compress name)
  execute_process(COMMAND ${ZOPFLI} --i5 -c ${SITE}/${name} OUTPUT_FILE ${SITE}/${name}.gz RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${SITE}/${name} RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "compressing ${name} failed")
  endif()
endfunction()

# The site.
set(PAGE_LINKS [[
  <link rel="manifest" href="manifest.webmanifest">
  <link rel="icon" href="ondulix.svg" type="image/svg+xml">
  <link rel="icon" href="icon-192.png" type="image/png" sizes="192x192">
  <link rel="apple-touch-icon" href="icon-192.png">]])
set(RETRY_ADVICE "Bitte prüfen Sie die Verbindung und laden Sie die Seite neu.")
# The oldest browsers with WebAssembly's own exceptions.
set(NEEDS_UNPACKING false)
set(BROWSER_FLOOR "Chrome und Edge ab Version 95, Firefox ab Version 100 und Safari ab Version 15.2 (auf iPad und iPhone ab iPadOS und iOS 15.2)")
inline_script(${PAGE_DIR}/load-site.js PAGE_LOADER)
set(served index.html ondulix.js ondulix.wasm qtloader.js ondulix.svg)
foreach(name ${PAGE_FILES})
  if(name MATCHES "\\.(html|js|webmanifest)$")
    configure_file(${PAGE_DIR}/${name} ${SITE}/${name} @ONLY)
  else()
    file(COPY ${PAGE_DIR}/${name} DESTINATION ${SITE})
  endif()
  list(APPEND served ${name})
endforeach()
list(REMOVE_DUPLICATES served)
foreach(name ${served})
  if(name MATCHES "\\.(html|js|wasm|svg|webmanifest)$")
    compress(${name})
  endif()
endforeach()
message(STATUS "site ${VERSION} in ${SITE}")

# The one file: nothing in it points outside it.
base64(${SITE}/ondulix.svg icon)
set(PAGE_LINKS "  <link rel=\"icon\" href=\"data:image/svg+xml;base64,${icon}\" type=\"image/svg+xml\">")
set(RETRY_ADVICE "Bitte öffnen Sie die Datei in einem aktuellen Browser.")
# ... and DecompressionStream.
set(NEEDS_UNPACKING true)
set(BROWSER_FLOOR "Chrome und Edge ab Version 95, Firefox ab Version 113 und Safari ab Version 16.4 (auf iPad und iPhone ab iPadOS und iOS 16.4)")
base64(${SITE}/ondulix.wasm.gz program)
inline_script(${SITE}/ondulix.js program_script)
inline_script(${SITE}/qtloader.js loader_script)
inline_script(${PAGE_DIR}/load-file.js unpack_script)
set(PAGE_LOADER "  <script type=\"application/octet-stream\" id=\"program\">${program}</script>\n")
string(APPEND PAGE_LOADER "${program_script}${loader_script}${unpack_script}")
configure_file(${PAGE_DIR}/index.html ${SINGLE} @ONLY)
file(SIZE ${SINGLE} single_size)
message(STATUS "${SINGLE}: ${single_size} bytes")
