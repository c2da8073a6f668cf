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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orv)
set(CPACK_PACKAGE_VENDOR "orv")
set(CPACK_PACKAGE_CONTACT "orv developers <orv@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Shared libraries from dpkg-shlibdeps; the font of `orv --new` games is a plain file dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
