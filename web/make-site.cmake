# Puts the site together in SITE: the page's files from PAGE_DIR, the
# program's ondulix.js and ondulix.wasm and Qt's qtloader.js from
# PROGRAM_DIR, the icon; names the service worker's cache and the files'
# version after a hash of what is served; writes a gzip and a brotli copy of
# each file that shrinks, for servers that serve precompressed files. Then
# the same page as one file that runs from disk, SINGLE: the scripts
# inlined, the program's gzip copy in base64, the icon as a data address.
# Last the package for learning platforms, PACKAGE (see there).
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
foreach(name ondulix.js ondulix.wasm qtloader.js)
  file(COPY ${PROGRAM_DIR}/${name} DESTINATION ${SITE})
endforeach()
file(COPY ${ICON} DESTINATION ${SITE})
string(REPLACE "," ";" PAGE_FILES "${PAGE_FILES}")
file(SIZE ${SITE}/ondulix.wasm WASM_SIZE)

# A script's text, to stand inside the page's <script> element. The HTML
# parser ends that element at the first </script; and after a <!-- in it, a
# <script makes the parser pass over the next </script, so that the
# element swallows the page that follows.
function(inline_script file variable)
  file(READ ${file} text)
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</script" closing)
  string(FIND "${lower}" "<!--" comment)
  string(FIND "${lower}" "<script" opening)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${file} cannot stand inside the page: it holds </script, "
      "which would end the page's <script> element early")
  endif()
  if(NOT comment EQUAL -1 AND NOT opening EQUAL -1)
    message(FATAL_ERROR "${file} cannot stand inside the page: it holds <!-- and <script, "
      "which would keep the page's <script> element from ending")
  endif()
  set(${variable} "  <script>\n${text}\n  </script>\n" PARENT_SCOPE)
endfunction()

# A text as a JavaScript string literal that none of its characters can end
# early: backslashes, quotes and line breaks escaped, and each < too, so
# that no </script or <!-- stands in the page's script. (By hand: CMake has
# no such escape, and node's JSON.stringify writes double quotes and leaves
# < as it is, which would change the pages' bytes.)
function(js_string text variable)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "'" "\\'" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "<" "\\x3C" text "${text}")
  set(${variable} "'${text}'" PARENT_SCOPE)
endfunction()

# A file's bytes in base64, on one line.
function(base64 file variable)
  execute_process(COMMAND base64 -w 0 ${file} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "base64 of ${file} failed")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# A file's gzip and brotli copies (NAME.gz, NAME.br), both made at once:
# execute_process runs its commands side by side, as a pipeline (through
# which neither sends anything), and each compressor uses one core.
function(compress name)
  execute_process(COMMAND ${ZOPFLI} --i5 ${SITE}/${name}
    COMMAND ${BROTLI} -q 11 -k -f ${SITE}/${name}
    RESULTS_VARIABLE results)
  if(NOT results STREQUAL "0;0")
    message(FATAL_ERROR "compressing ${name} failed: ${results}")
  endif()
endfunction()

# The program and the icon, served as they are.
foreach(name ondulix.js ondulix.wasm qtloader.js ondulix.svg)
  compress(${name})
endforeach()
set(served ondulix.js ondulix.wasm qtloader.js ondulix.svg)
set(page_texts)
foreach(name ${PAGE_FILES})
  if(name MATCHES "\\.(html|js|webmanifest)$")
    list(APPEND page_texts ${name})
  else()
    file(COPY ${PAGE_DIR}/${name} DESTINATION ${SITE})
    list(APPEND served ${name})
  endif()
endforeach()

# The advice that each edition's page gives after a failed start, as text
# (make-site.mjs passes others, to see that any text reaches the page as
# written).
if(NOT DEFINED SITE_RETRY_TEXT)
  set(SITE_RETRY_TEXT "Bitte prüfen Sie die Verbindung und laden Sie die Seite neu.")
endif()
if(NOT DEFINED FILE_RETRY_TEXT)
  set(FILE_RETRY_TEXT "Bitte öffnen Sie die Datei in einem aktuellen Browser.")
endif()

# What each edition puts into the page: site_* for the site, file_* for
# Ondulix.html, where nothing points outside it.
set(site_PAGE_LINKS [[
  <link rel="manifest" href="manifest.webmanifest">
  <link rel="icon" href="ondulix.svg" type="image/svg+xml">
  <link rel="icon" href="icon-192.png" type="image/png" sizes="192x192">
  <link rel="apple-touch-icon" href="icon-192.png">]])
js_string("${SITE_RETRY_TEXT}" site_RETRY_ADVICE)
set(site_NEEDS_UNPACKING false)
# The site's loader, for a server that serves the program's code as the
# browser asks for it (packed=false), or for a learning platform that
# serves each file as it is and compresses nothing (packed=true).
function(site_loader packed variable)
  set(PACKED_PROGRAM ${packed})
  inline_script(${PAGE_DIR}/load-site.js text)
  string(CONFIGURE "${text}" text @ONLY)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
site_loader(false site_PAGE_LOADER)

# The package's page: the site's, with no service worker and no manifest
# of an app (see PACKAGE below).
set(package_PAGE_LINKS [[
  <link rel="icon" href="ondulix.svg" type="image/svg+xml">]])
set(package_RETRY_ADVICE "${site_RETRY_ADVICE}")
set(package_NEEDS_UNPACKING false)
site_loader(true package_PAGE_LOADER)

base64(${SITE}/ondulix.svg icon)
set(file_PAGE_LINKS "  <link rel=\"icon\" href=\"data:image/svg+xml;base64,${icon}\" type=\"image/svg+xml\">")
js_string("${FILE_RETRY_TEXT}" file_RETRY_ADVICE)
set(file_NEEDS_UNPACKING true)
base64(${SITE}/ondulix.wasm.gz program)
inline_script(${SITE}/ondulix.js program_script)
inline_script(${SITE}/qtloader.js loader_script)
inline_script(${PAGE_DIR}/load-file.js unpack_script)
set(file_PAGE_LOADER "  <script type=\"application/octet-stream\" id=\"program\">${program}</script>\n")
string(APPEND file_PAGE_LOADER "${program_script}${loader_script}${unpack_script}")

# A page file's text as an edition (site or file) serves it, with the
# version given.
function(page_text edition name version variable)
  foreach(setting PAGE_LINKS RETRY_ADVICE NEEDS_UNPACKING PAGE_LOADER)
    set(${setting} "${${edition}_${setting}}")
  endforeach()
  set(VERSION "${version}")
  file(READ ${PAGE_DIR}/${name} template)
  string(CONFIGURE "${template}" text @ONLY)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The version: a hash of what the site and Ondulix.html serve, each file by
# its name and its bytes as they are written, the page's texts with all
# that was put into them but the version itself (which cannot be part of
# its own hash).
set(digest "")
foreach(name ${served})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND digest "${name} ${hash}\n")
endforeach()
foreach(name ${page_texts})
  page_text(site ${name} "@VERSION@" text)
  string(SHA256 hash "${text}")
  string(APPEND digest "${name} ${hash}\n")
endforeach()
foreach(edition file package)
  page_text(${edition} index.html "@VERSION@" text)
  string(SHA256 hash "${text}")
  string(APPEND digest "${edition} ${hash}\n")
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING ${digest} 0 12 VERSION)

# The site.
foreach(name ${page_texts})
  page_text(site ${name} ${VERSION} text)
  file(WRITE ${SITE}/${name} "${text}")
  compress(${name})
endforeach()
message(STATUS "site ${VERSION} in ${SITE}")

# What a browser fetches of the site: each file's brotli or gzip copy where
# there is one, else the file (as bench/web_bench.mjs counts).
file(GLOB site_files RELATIVE ${SITE} ${SITE}/*)
set(site_bytes "")
foreach(suffix .br .gz "")
  set(total 0)
  foreach(name ${site_files})
    if(name MATCHES "\\.(gz|br)$" OR IS_DIRECTORY ${SITE}/${name})
      continue()
    endif()
    if(EXISTS ${SITE}/${name}${suffix})
      file(SIZE ${SITE}/${name}${suffix} size)
    else()
      file(SIZE ${SITE}/${name} size)
    endif()
    math(EXPR total "${total} + ${size}")
  endforeach()
  list(APPEND site_bytes ${total})
endforeach()
list(GET site_bytes 0 brotli_bytes)
list(GET site_bytes 1 gzip_bytes)
list(GET site_bytes 2 plain_bytes)
message(STATUS "the site: ${brotli_bytes} bytes with brotli, ${gzip_bytes} with gzip, ${plain_bytes} uncompressed")

# The one file.
page_text(file index.html ${VERSION} text)
file(WRITE ${SINGLE} "${text}")
file(SIZE ${SINGLE} single_size)
message(STATUS "${SINGLE}: ${single_size} bytes")

# The package for learning platforms (SCORM 1.2: Moodle, ILIAS,
# itslearning), PACKAGE, a zip made from the folder PACKAGE_DIR. A platform
# serves each file as it is, under a path that changes with each upload,
# with no compression and with a type of its own choosing. So the page
# fetches the program's code packed with gzip, and the browser unpacks it
# while it compiles; a browser that cannot unpack fetches the code as it
# is. The package has no service worker: one would be bound to a path that
# the next upload changes, and two courses with different versions of
# Ondulix on one platform would share its origin. imsmanifest.xml lists
# every file. Each file has the time SOURCE_DATE_EPOCH (else the start of
# 2000), the same mode and a fixed place in the zip, which stores nothing
# of the machine: the same files give the same bytes.
file(REMOVE_RECURSE ${PACKAGE_DIR})
file(MAKE_DIRECTORY ${PACKAGE_DIR})
set(package_files index.html ondulix.js qtloader.js ondulix.wasm ondulix.wasm.gz ondulix.svg)
foreach(name ${package_files})
  if(NOT name STREQUAL "index.html")
    file(COPY ${SITE}/${name} DESTINATION ${PACKAGE_DIR})
  endif()
endforeach()
page_text(package index.html ${VERSION} text)
file(WRITE ${PACKAGE_DIR}/index.html "${text}")
set(PACKAGE_FILES "")
foreach(name ${package_files})
  string(APPEND PACKAGE_FILES "      <file href=\"${name}\"/>\n")
endforeach()
string(REGEX REPLACE "\n$" "" PACKAGE_FILES "${PACKAGE_FILES}")
configure_file(${PAGE_DIR}/imsmanifest.xml ${PACKAGE_DIR}/imsmanifest.xml @ONLY)
set(epoch 946684800)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
endif()
file(REMOVE ${PACKAGE})
set(zip_files imsmanifest.xml ${package_files})
list(TRANSFORM zip_files PREPEND ${PACKAGE_DIR}/ OUTPUT_VARIABLE zip_paths)
file(CHMOD ${zip_paths} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# (CMake sets no file's time: touch does.)
execute_process(COMMAND touch -d @${epoch} -- ${zip_paths} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "touch of the package's files failed")
endif()
# Info-ZIP's zip, not file(ARCHIVE_CREATE): libarchive writes other bytes (its
# own deflate and extra fields). zip stores local times, so in UTC; -X leaves
# out the owners and other times; the files go in the order given. zip takes
# further options from the environment: none are let in.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ZIPOPT --unset=ZIP TZ=UTC
    ${ZIP} -X -q -9 ${PACKAGE} ${zip_files}
  WORKING_DIRECTORY ${PACKAGE_DIR}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "zip of the package ${PACKAGE} failed")
endif()
file(SIZE ${PACKAGE} package_size)
message(STATUS "${PACKAGE}: ${package_size} bytes")
