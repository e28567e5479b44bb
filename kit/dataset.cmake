# The free data set: tcdata compiles the sources of this directory into the game's files, then
# embeds them into a C++ source that the game links (builtinFiles, host/files.h). An absent source
# or an error in one fails the build, and the set of the last good build stays.
file(GLOB_RECURSE TCGAME_DATA_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/*.txt ${CMAKE_CURRENT_SOURCE_DIR}/*.png)
list(FILTER TCGAME_DATA_SOURCES EXCLUDE REGEX ".*/CMakeLists\\.txt$")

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
