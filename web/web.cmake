# The browser build: the machine, the game and the host process compiled with emcc, over the web
# front-end (web/web_*.cpp beside the page) instead of SDL and libpng. The free data set's C++ source
# comes from the native build's data kit (TCGAME_DATASET_CPP). The page goes to TCGAME_WEB_DIR:
# index.html, tcgame.js, tcgame.wasm and the page's own scripts, ready to be served as they stand.
set(TCGAME_WEB_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "Where the web page is written")
set(TCGAME_DATASET_CPP "" CACHE FILEPATH "The free data set as C++ (the native build's data/dataset.cpp)")
if(NOT EXISTS "${TCGAME_DATASET_CPP}")
  message(FATAL_ERROR "TCGAME_DATASET_CPP must name the native build's data/dataset.cpp (make web builds it)")
endif()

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
  ${CMAKE_SOURCE_DIR}/web/speaker-worklet.js)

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
