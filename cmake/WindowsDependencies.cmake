# The engine's libraries for the Windows build, from the prefix that scripts/build-windows.sh fills
# (ORV_WINDOWS_DEPS, set by the toolchain file). SFML, GLEW, Lua, Bullet, Dear ImGui and SFML's
# codecs are static; OpenAL Soft and ALUT are DLLs staged beside the programs.
if(NOT ORV_WINDOWS_DEPS OR NOT EXISTS "${ORV_WINDOWS_DEPS}/include/SFML/Config.hpp")
  message(FATAL_ERROR "The Windows libraries are missing from '${ORV_WINDOWS_DEPS}': "
    "build with scripts/build-windows.sh, which builds them first.")
endif()

set(ORV_WINDOWS_INCLUDE ${ORV_WINDOWS_DEPS}/include)
add_library(orv_windows_dependencies INTERFACE)
target_include_directories(orv_windows_dependencies SYSTEM INTERFACE
  ${ORV_WINDOWS_INCLUDE} ${ORV_WINDOWS_INCLUDE}/bullet ${ORV_WINDOWS_INCLUDE}/imgui)
target_compile_definitions(orv_windows_dependencies INTERFACE SFML_STATIC GLEW_STATIC)

# In link order: each library before the ones it uses.
set(ORV_WINDOWS_LIBRARIES
  sfml-graphics-s sfml-window-s sfml-audio-s sfml-system-s
  imgui glew32 lua5.3 BulletDynamics BulletCollision LinearMath alut
  freetype vorbisenc vorbisfile vorbis ogg FLAC OpenAL32)
foreach(name ${ORV_WINDOWS_LIBRARIES})
  string(MAKE_C_IDENTIFIER "ORV_WINDOWS_LIB_${name}" var)
  find_library(${var} NAMES ${name} PATHS ${ORV_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
  target_link_libraries(orv_windows_dependencies INTERFACE ${${var}})
endforeach()
# Windows' own: OpenGL, the window and input (SFML), timers and joysticks (winmm).
target_link_libraries(orv_windows_dependencies INTERFACE opengl32 gdi32 winmm)
