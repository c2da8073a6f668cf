# Assembles the game template that `orv --new` copies: the template's scripts (template/), the
# default shaders (game/shaders/) and a few of the generated game assets under the template's own
# names. Run with -DSOURCE_DIR=<repository> -DDEST=<folder>; copies only what changed.
# The font is not part of it: `orv --new` copies the system's Liberation Sans.
set(GAME ${SOURCE_DIR}/game)
file(COPY ${SOURCE_DIR}/template/ DESTINATION ${DEST})
file(COPY ${GAME}/shaders/ DESTINATION ${DEST}/shaders)

# generated asset -> name in the template
set(ASSETS
  meshes/error.obj            meshes/error.obj
  meshes/Level/Floor4.obj     meshes/floor.obj
  meshes/Props/Crate.obj      meshes/crate.obj
  textures/error.dds          textures/error.dds
  textures/Floor/Diffuse.dds  textures/floor/diffuse.dds
  textures/Floor/Specular.dds textures/floor/specular.dds
  textures/Floor/Normal.dds   textures/floor/normal.dds
  textures/Crate/Diffuse.dds  textures/crate/diffuse.dds
  textures/Crate/Specular.dds textures/crate/specular.dds
  textures/Crate/Normal.dds   textures/crate/normal.dds
  sounds/error.wav            sounds/error.wav
  sounds/footstep.wav         sounds/thud.wav)
list(LENGTH ASSETS count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET ASSETS ${i} from)
  list(GET ASSETS ${j} to)
  if(NOT EXISTS ${GAME}/${from})
    message(FATAL_ERROR "game asset ${GAME}/${from} is missing: build the target game_assets first")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GAME}/${from} ${DEST}/${to})
endforeach()
