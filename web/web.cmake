# SPDX-License-Identifier: GPL-2.0-or-later
# The browser build: the machine, the game and the host process compiled with emcc, over the web
# front-end (web/web_*.cpp beside the page) instead of SDL and libpng. The free data set's C++ source
# comes from the native build's data kit (TCGAME_DATASET_CPP), the page's icons from its tcdata and
# the data set's ship (TCGAME_TCDATA, TCGAME_SHIPS). The page goes to TCGAME_WEB_DIR: index.html,
# tcgame.js, tcgame.wasm, the page's own scripts, its manifest, icons and service worker, ready to
# be served as they stand.
set(TCGAME_WEB_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "Where the web page is written")
set(TCGAME_DATASET_CPP "" CACHE FILEPATH "The free data set as C++ (the native build's data/dataset.cpp)")
set(TCGAME_TCDATA "" CACHE FILEPATH "The native build's data kit (kit/tcdata), which draws the icons")
set(TCGAME_SHIPS "" CACHE FILEPATH "The ships.spr whose ship the icons show (the native build's data/dataset/)")
foreach(input TCGAME_DATASET_CPP TCGAME_TCDATA TCGAME_SHIPS)
  if(NOT EXISTS "${${input}}")
    message(FATAL_ERROR "${input} must name a file of the native build (make web builds them)")
  endif()
endforeach()

# The desktop's own units (the SDL window and sound device, key bindings by SDL's key names,
# libpng) and the settings file (toml++) give way to the browser's, behind the same headers.
set(WEB_DESKTOP_SOURCES ${DESKTOP_SOURCES})
list(FILTER WEB_DESKTOP_SOURCES EXCLUDE REGEX ".*/desktop/(window|window_manager|audio_device|png_file|bindings)\\.cpp$")
set(WEB_HOST_SOURCES ${HOST_SOURCES})
list(FILTER WEB_HOST_SOURCES EXCLUDE REGEX ".*/host/config\\.cpp$")
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.cpp)

set(TCGAME_WEB_PAGE
  ${CMAKE_SOURCE_DIR}/web/index.html
  ${CMAKE_SOURCE_DIR}/web/tcgame-page.js
  ${CMAKE_SOURCE_DIR}/web/tcgame-states.js
  ${CMAKE_SOURCE_DIR}/web/speaker-worklet.js
  ${CMAKE_SOURCE_DIR}/web/tcgame.webmanifest)

add_executable(tcgame host/main.cpp ${MACHINE_SOURCES} ${DOS_SOURCES} ${GAME_SOURCES} ${WEB_DESKTOP_SOURCES}
  ${WEB_HOST_SOURCES} ${WEB_SOURCES} ${TCGAME_DATASET_CPP})
target_include_directories(tcgame PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(tcgame PRIVATE ${TCGAME_WARNINGS})
set_target_properties(tcgame PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TCGAME_WEB_DIR} SUFFIX ".js")
# Asyncify lets the game's waits yield to the page; one module factory per run of the game
# (the page starts a fresh run after the game ends or new data files arrive).
# A loaded save state unwinds the game with a C++ exception, which the browser build must catch.
target_compile_options(tcgame PRIVATE -fexceptions)
target_link_options(tcgame PRIVATE
  -fexceptions
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createTcgame -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  -sEXPORTED_FUNCTIONS=_main,_tcgame_request_end,_tcgame_data_file_names,_tcgame_resume_state,_tcgame_resume_state_data
  -lidbfs.js
  --pre-js ${CMAKE_SOURCE_DIR}/web/tcgame-pre.js)
set_property(TARGET tcgame APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/tcgame-pre.js)

add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TCGAME_WEB_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TCGAME_WEB_PAGE} ${TCGAME_WEB_DIR}
  SOURCES ${TCGAME_WEB_PAGE}
  VERBATIM)

# The installed page's icons: the data set's ship, as the desktop's.
set(web_icons)
foreach(size 192 512)
  add_custom_command(OUTPUT ${TCGAME_WEB_DIR}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TCGAME_WEB_DIR}
    COMMAND ${TCGAME_TCDATA} icon ${TCGAME_SHIPS} ${size} ${TCGAME_WEB_DIR}/icon-${size}.png
    DEPENDS ${TCGAME_TCDATA} ${TCGAME_SHIPS}
    COMMENT "Drawing the page's ${size} px icon from the data set's ship"
    VERBATIM)
  list(APPEND web_icons ${TCGAME_WEB_DIR}/icon-${size}.png)
endforeach()

# The service worker, stamped with a hash of every file it keeps for offline play.
# Every file of the page, the game and the icons: what the page loads offline.
set(web_kept)
foreach(f ${TCGAME_WEB_PAGE})
  get_filename_component(name ${f} NAME)
  list(APPEND web_kept ${name})
endforeach()
list(APPEND web_kept tcgame.js tcgame.wasm icon-192.png icon-512.png)
add_custom_command(OUTPUT ${TCGAME_WEB_DIR}/tcgame-sw.js
  COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${TCGAME_WEB_DIR} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/tcgame-sw.js
    "-DFILES=${web_kept}" -P ${CMAKE_SOURCE_DIR}/web/service-worker.cmake
  DEPENDS tcgame ${TCGAME_WEB_PAGE} ${web_icons} ${CMAKE_SOURCE_DIR}/web/tcgame-sw.js
    ${CMAKE_SOURCE_DIR}/web/service-worker.cmake
  COMMENT "Stamping the page's service worker with this build's version"
  VERBATIM)
add_custom_target(web_offline ALL DEPENDS ${TCGAME_WEB_DIR}/tcgame-sw.js ${web_icons})
add_dependencies(web_offline web_page)
