# SPDX-License-Identifier: GPL-2.0-or-later
# The free data set: tcdata compiles the sources of this directory into the game's files, then
# embeds them into a C++ source that the game links (builtinFiles, host/files.h). An absent source
# or an error in one fails the build, and the set of the last good build stays.
file(GLOB_RECURSE TCGAME_DATA_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/*.txt ${CMAKE_CURRENT_SOURCE_DIR}/*.png ${CMAKE_CURRENT_SOURCE_DIR}/*.tmx)
# The tilesets beside the Tiled maps are there for Tiled to show them; the build never reads them.
list(FILTER TCGAME_DATA_SOURCES EXCLUDE REGEX ".*/CMakeLists\\.txt$|.*/missions/[^/]*-blocks\\.png$")

set(TCGAME_DATASET_DIR ${CMAKE_CURRENT_BINARY_DIR}/dataset)
set(TCGAME_DATASET_CPP ${CMAKE_CURRENT_BINARY_DIR}/dataset.cpp)
# tcdata build never replaces a "best" it finds in OUT (it would be a player's); in this folder
# "best" is only the par times of the last build, so it goes first and best.txt is built anew.
add_custom_command(
  OUTPUT ${TCGAME_DATASET_CPP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TCGAME_DATASET_DIR}/best
  COMMAND tcdata build ${CMAKE_SOURCE_DIR}/data ${TCGAME_DATASET_DIR}
  COMMAND tcdata embed ${TCGAME_DATASET_DIR} ${TCGAME_DATASET_CPP}
  DEPENDS tcdata ${TCGAME_DATA_SOURCES}
  COMMENT "Building the free data set from data/"
  VERBATIM)

add_library(tcgame_dataset STATIC ${TCGAME_DATASET_CPP})
target_include_directories(tcgame_dataset PUBLIC ${CMAKE_SOURCE_DIR})

# The tileset that Tiled shows beside each mission map (data/missions/maplN-blocks.png, made here
# and not kept in git): the built blocks in the colours of the built mission, drawn by the map
# export into the build folder and copied beside the map when it changed.
set(TCGAME_TILESET_DIR ${CMAKE_CURRENT_BINARY_DIR}/tilesets)
set(TCGAME_TILESETS "")
foreach(n RANGE 1 10)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/missions/mapl${n}.tmx)
    add_custom_command(
      OUTPUT ${TCGAME_TILESET_DIR}/mapl${n}-blocks.png
      COMMAND tcdata map export ${TCGAME_DATASET_DIR}/mapl${n} ${TCGAME_TILESET_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TCGAME_TILESET_DIR}/mapl${n}-blocks.png
        ${CMAKE_CURRENT_SOURCE_DIR}/missions/mapl${n}-blocks.png
      DEPENDS tcdata ${TCGAME_DATASET_CPP}
      VERBATIM)
    list(APPEND TCGAME_TILESETS ${TCGAME_TILESET_DIR}/mapl${n}-blocks.png)
  endif()
endforeach()
add_custom_target(tcgame_tilesets ALL DEPENDS ${TCGAME_TILESETS})
# The set is built once, by tcgame_dataset, before the tilesets are drawn from it.
add_dependencies(tcgame_tilesets tcgame_dataset)
