# Puts the page around the browser build together in PAGE, after the game is linked there:
#   cmake -DSOURCE=web -DPAGE=build/web -P cmake/web-page.cmake
# Every file of SOURCE but its tools (*.py, *.md) is copied with @BUILD_ID@ replaced by an id of this
# build (the service worker's cache is named after it, so a new build replaces the old one), the
# game's downloads are compressed beside the originals, and the icons are drawn.
foreach(var SOURCE PAGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "web-page.cmake needs -D${var}=...")
  endif()
endforeach()

set(downloads countersteer.wasm countersteer.data)
set(ids "")
foreach(f countersteer.js ${downloads})
  if(NOT EXISTS "${PAGE}/${f}")
    message(FATAL_ERROR "web-page.cmake: ${PAGE}/${f} is missing; link the game first")
  endif()
  file(SHA256 "${PAGE}/${f}" h)
  string(APPEND ids "${h}")
endforeach()
file(GLOB page_files RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT page_files)
foreach(f ${page_files})
  file(SHA256 "${SOURCE}/${f}" h)
  string(APPEND ids "${f}${h}")
endforeach()
string(SHA256 build_id "${ids}")
string(SUBSTRING "${build_id}" 0 12 build_id)

foreach(f ${page_files})
  if(IS_DIRECTORY "${SOURCE}/${f}" OR f MATCHES "\\.(py|md)$")
    continue()
  endif()
  if(f MATCHES "\\.(html|js|webmanifest|json|css)$")
    file(READ "${SOURCE}/${f}" text)
    string(REPLACE "@BUILD_ID@" "${build_id}" text "${text}")
    file(WRITE "${PAGE}/${f}.tmp" "${text}")
    file(RENAME "${PAGE}/${f}.tmp" "${PAGE}/${f}")
  else()
    file(COPY "${SOURCE}/${f}" DESTINATION "${PAGE}")
  endif()
endforeach()
file(WRITE "${PAGE}/build-id.txt" "${build_id}\n")

# gzip -9 of each download, written under a temporary name and renamed, so a page never fetches half.
foreach(f ${downloads})
  file(ARCHIVE_CREATE OUTPUT "${PAGE}/${f}.gz.tmp" PATHS "${PAGE}/${f}" FORMAT raw COMPRESSION GZip
       COMPRESSION_LEVEL 9)
  file(RENAME "${PAGE}/${f}.gz.tmp" "${PAGE}/${f}.gz")
endforeach()

if(EXISTS "${SOURCE}/make_icons.py")
  find_program(PYTHON3 python3 REQUIRED)
  execute_process(COMMAND "${PYTHON3}" "${SOURCE}/make_icons.py" "${PAGE}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "web-page.cmake: the icons could not be drawn (${rc})")
  endif()
endif()
message(STATUS "The page is in ${PAGE}/index.html (build ${build_id})")
