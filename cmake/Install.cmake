# The game template of `orv --new`, `cmake --install` and the Debian package (CPack).
include(GNUInstallDirs)

# The template is staged beside the orv binary of the build folder (<build>/template), where
# `orv --new` finds it when run from there; installed, it lies in <prefix>/share/orv/template.
set(ORV_TEMPLATE_STAGE ${CMAKE_BINARY_DIR}/template)
add_custom_target(orv_template ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DDEST=${ORV_TEMPLATE_STAGE}
          -P ${CMAKE_SOURCE_DIR}/cmake/StageTemplate.cmake
  # The editors' files (definitions, luacheck settings) as the docs of this build describe the engine.
  COMMAND orv_editor_files ${CMAKE_SOURCE_DIR}/docs ${ORV_TEMPLATE_STAGE}
  COMMENT "Staging the game template in ${ORV_TEMPLATE_STAGE}"
  VERBATIM)
add_dependencies(orv_template game_assets orv_editor_files)
add_dependencies(orv orv_template)

# The installed binary looks for the template relative to its own folder, so the installed tree
# can be moved (a DESTDIR staging, a package) without rebuilding.
file(RELATIVE_PATH ORV_INSTALLED_TEMPLATE ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/orv/template)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/tools/NewGame.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS ORV_INSTALLED_TEMPLATE="${ORV_INSTALLED_TEMPLATE}")

install(TARGETS orv orv_autopilot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The Windows engine (scripts/build-windows.sh builds it into build-windows/dist/) goes with the
# engine when it has been built by the time of installing: `orv --bundle` finds it in
# <prefix>/lib/orv/windows/, relative to its own folder as it finds the template, and packs the
# Windows zip from it. Its programs and libraries are data on Linux, never run here: installed
# without the execute bit, as a package keeps files that are not its own system's programs.
file(RELATIVE_PATH ORV_INSTALLED_WINDOWS_ENGINE ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/lib/orv/windows)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/tools/BundleWindows.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS ORV_INSTALLED_WINDOWS_ENGINE="${ORV_INSTALLED_WINDOWS_ENGINE}")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/build-windows/dist/ DESTINATION lib/orv/windows OPTIONAL
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${ORV_TEMPLATE_STAGE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orv/template)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/game/shaders/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orv/shaders)
# The README links to docs/NAME.md: the documentation keeps that folder beside it, so the links
# work in the installed tree as in the checkout. The copyright file is where Debian's policy puts
# it, /usr/share/doc/<package>/copyright in the package.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# Installing and packing take what the build made; they do not build the whole tree (tests and
# benchmarks included) first. Build, then install or pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# The package's maintainer, also the signature of the changelog's entries: set here only. A
# distributor who packs their own build gives theirs with -DORV_MAINTAINER="Name <address>".
set(ORV_MAINTAINER "orv authors <orv@example.org>" CACHE STRING
  "The Debian package's maintainer and the changelog's signature (Name <address>)")

# The changelog: cmake/changelog with the maintainer filled in, compressed as Debian's policy wants
# it (with no name or time stamp inside). A native package's (its version has no "-revision"), so
# /usr/share/doc/orv/changelog.gz.
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(orv_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${ORV_MAN_DIR}/orv.1.gz ${ORV_MAN_DIR}/orv_autopilot.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orv)
set(CPACK_PACKAGE_VENDOR "the orv authors")
set(CPACK_PACKAGE_CONTACT "${ORV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description, under the summary line (CPack puts the summary first, a space before
# every line and "." for an empty one, as the control file wants).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "orv runs games written as Lua 5.3 scripts: a scene script builds the scene
from objects, and component scripts give them their behaviour. It draws
them with OpenGL 3.1 (lights, normal maps, a dynamic render scale), moves
them with Bullet physics and plays their sounds with OpenAL, and reads the
keyboard, the mouse and gamepads.

This package holds the engine, orv, with its tools: a new game from the
template (orv --new), the inspector, live reload of scripts and assets,
record and replay of a run, a frame profiler, the Lua language server's
definitions for editors, and a game's own packages for players
(orv --bundle). It also holds orv_autopilot, which plays the engine's
demonstration game without a person, the game template, the default
shaders, and the documentation of the engine and its script interface.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# devel, not games: the package holds an engine and the tools to make games with it (its programs
# are in /usr/bin and their pages in section 1), not a game to play; the games made with it are
# packed by `orv --bundle`, in games.
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The installed binaries are stripped; their debugging symbols go to orv-dbgsym_<version>_<arch>.ddeb
# (/usr/lib/debug/.build-id/xx/yyyy.debug), where gdb finds them by the binaries' build id.
# `cmake --install` keeps them in the binaries, as CMake does (`cmake --install --strip` strips).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# Shared libraries from dpkg-shlibdeps; the font of `orv --new` games is a plain file dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
