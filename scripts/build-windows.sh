#!/usr/bin/env bash
# Builds the engine for 64-bit Windows: build-windows/dist/ holds orv.exe, orvw.exe and the DLLs
# they need. Installs the cross compiler and Wine when missing, fetches the libraries' Debian source
# packages and cross-builds them once into a cache reused by later runs.
# Usage: scripts/build-windows.sh [cmake args for the engine...]
# Environment: ORV_WINDOWS_DEPS (the cache prefix), ORV_JOBS (parallel jobs, default 2).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TOOLCHAIN="$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake"
CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}"
DEPS="${ORV_WINDOWS_DEPS:-$CACHE_HOME/orv/windows-deps}"
export ORV_WINDOWS_DEPS="$DEPS"
# Sources and build trees live outside the checkout and are removed once a library is installed.
WORK="$CACHE_HOME/orv/windows-work"
JOBS="${ORV_JOBS:-2}"
HOST=x86_64-w64-mingw32
CC="$HOST-gcc-posix"
CXX="$HOST-g++-posix"
NICE=(nice -n 10)

SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
log() { echo "[build-windows] $*"; }

# --- packages -----------------------------------------------------------------------------------
PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine64 dpkg-dev cmake make pkg-config xz-utils libglm-dev)
install_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# --- source packages ----------------------------------------------------------------------------
CODENAME="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
# OpenAL Soft: the release after this system's serves the upstream tarball that builds here.
OPENAL_SUITE=trixie
OPENAL_SOURCES=/etc/apt/sources.list.d/orv-openal-source.sources

# Adds deb-src to the machine's own apt entries (deb822 files), and one source-only entry for
# OpenAL Soft's suite on the same archive; apt's lists are refreshed only when something changed.
enable_source_packages() {
  local changed=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    if grep -qE '^Types:' "$f" && grep -E '^Types:' "$f" | grep -qv 'deb-src'; then
      $SUDO sed -i -E '/^Types:/{/deb-src/!s/$/ deb-src/}' "$f"
      changed=1
    fi
  done
  # One-line entries in sources.list: a deb-src twin for each deb line.
  if [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list \
       && ! grep -qE '^deb-src ' /etc/apt/sources.list; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee -a /etc/apt/sources.list >/dev/null
    changed=1
  fi
  if [ ! -f "$OPENAL_SOURCES" ]; then
    local uri keyring
    uri="$(archive_uri)"
    [ -n "$uri" ] || { echo "no Debian archive found in apt's sources" >&2; exit 1; }
    keyring="$(grep -h -m1 '^Signed-By:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' || true)"
    {
      echo "Types: deb-src"
      echo "URIs: $uri"
      echo "Suites: $OPENAL_SUITE"
      echo "Components: main"
      [ -n "$keyring" ] && echo "Signed-By: $keyring"
    } | $SUDO tee "$OPENAL_SOURCES" >/dev/null
    changed=1
  fi
  if [ "$changed" = 1 ] || [ -z "$(apt-cache showsrc libsfml 2>/dev/null | head -1)" ]; then
    log "refreshing apt's lists (source packages)"
    $SUDO apt-get update -qq
  fi
}

# The main archive's address as this machine's apt configuration names it (not the security one).
archive_uri() {
  local uri
  uri="$(awk '/^URIs:/{print $2}' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1)"
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri="$(awk '$1=="deb" && $2 !~ /^\[/ && $2 !~ /security/ {print $2; exit}' /etc/apt/sources.list)"
  fi
  echo "$uri"
}

# The newest version of a source package in the given suites (a regex on madison's suite column).
source_version() {
  apt-cache madison "$1" 2>/dev/null \
    | awk -F' [|] ' -v s="$2" '$3 ~ /Sources$/ { split($3, a, " "); if (a[2] ~ ("^(" s ")/")) print $2 }' \
    | head -1 | tr -d ' '
}

# Fetches and unpacks a source package into $WORK/<name>/; prints the source folder. When the
# archive serves only the upstream tarball (the Debian part missing, as for some packages here),
# that tarball is unpacked as it is: the libraries build from upstream's sources alone.
fetch_source() {
  local pkg="$1" version="$2" dir="$WORK/$1" tarball
  rm -rf "$dir"; mkdir -p "$dir"
  if ! (cd "$dir" && apt-get source -qq "$pkg=$version" >"$dir/fetch.log" 2>&1); then
    tarball="$(ls "$dir/${pkg}_"*.orig.tar.* 2>/dev/null | head -1)"
    [ -n "$tarball" ] || { cat "$dir/fetch.log" >&2; exit 1; }
    echo "[build-windows] $pkg: Debian's part not served, building the upstream tarball" >&2
    find "$dir" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
    tar -xf "$tarball" -C "$dir"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

# --- the libraries ------------------------------------------------------------------------------
# Each library has a recipe (recipe_<name>) run in its unpacked source folder, the source package
# it comes from, and the libraries it builds against. A stamp per library records the source
# version and a hash of its recipe and its dependencies' stamps: a library whose stamp matches is
# not built again.
declare -A SOURCE_OF=([ogg]=libogg [vorbis]=libvorbis [flac]=flac [freetype]=freetype
                      [openal]=openal-soft [sfml]=libsfml [lua]=lua5.3 [bullet]=bullet [glew]=glew
                      [alut]=freealut [imgui]=imgui [glm]=-)
declare -A NEEDS=([vorbis]="ogg" [sfml]="freetype ogg vorbis flac openal" [alut]="openal")
LIBRARIES=(ogg vorbis flac freetype openal sfml lua bullet glew alut imgui glm)

CFLAGS_COMMON="-O2"
# ccache, when there, keeps a library's objects across an interrupted or repeated build.
LAUNCHER=(); command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake_lib() {  # configures, builds and installs a CMake project into the prefix, statically
  local build="$WORK/build-$1"; shift
  "${NICE[@]}" cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$CFLAGS_COMMON -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="$CFLAGS_COMMON -DNDEBUG" -DCMAKE_INSTALL_PREFIX="$DEPS" \
    -DCMAKE_PREFIX_PATH="$DEPS" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "${LAUNCHER[@]}" "$@" >"$build.log" 2>&1 \
    || { tail -40 "$build.log" >&2; exit 1; }
}
cmake_build() {  # builds the given targets (all when none) of a configured project
  local build="$WORK/build-$1"; shift
  local targets=(); [ $# -gt 0 ] && targets=(--target "$@")
  "${NICE[@]}" cmake --build "$build" -j"$JOBS" "${targets[@]}" >>"$build.log" 2>&1 \
    || { tail -40 "$build.log" >&2; exit 1; }
}
cmake_install() { cmake --install "$WORK/build-$1" >>"$WORK/build-$1.log" 2>&1 || { tail -40 "$WORK/build-$1.log" >&2; exit 1; }; }
# Compiles C or C++ files in parallel into one static library: make_archive LIB FLAGS -- FILES...
make_archive() {
  local lib="$1" flags="$2"; shift 3
  local objdir="$WORK/obj-$(basename "$lib" .a)"
  mkdir -p "$objdir"
  printf '%s\n' "$@" | "${NICE[@]}" xargs -P "$JOBS" -I{} sh -c '
    f="$1"; o="$2/$(echo "$1" | tr / _).o"
    case "$f" in *.c) c="$3";; *) c="$4";; esac
    $c $5 -c "$f" -o "$o"' _ {} "$objdir" "$CC" "$CXX" "$flags"
  rm -f "$lib"; "$HOST-ar" rcs "$lib" "$objdir"/*.o
}

recipe_ogg() { cmake_lib ogg -DINSTALL_DOCS=OFF; cmake_build ogg; cmake_install ogg; }
recipe_vorbis() { cmake_lib vorbis; cmake_build vorbis vorbis vorbisfile vorbisenc; cmake_install vorbis; }
recipe_flac() {
  cmake_lib flac -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
  cmake_build flac FLAC; cmake_install flac
}
recipe_freetype() {
  cmake_lib freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake_build freetype; cmake_install freetype
}
recipe_openal() {
  # The WASAPI backend does not compile with GCC 12; DirectSound and WinMM remain. The library is
  # the DLL Windows programs expect, OpenAL32.dll.
  cmake_lib openal -DLIBTYPE=SHARED -DALSOFT_BACKEND_WASAPI=OFF -DALSOFT_UTILS=OFF \
    -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF -DALSOFT_NO_CONFIG_UTIL=ON -DALSOFT_INSTALL_CONFIG=OFF \
    -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF -DALSOFT_INSTALL_EXAMPLES=OFF \
    -DALSOFT_INSTALL_UTILS=OFF -DALSOFT_BACKEND_SDL2=OFF -DALSOFT_BACKEND_SDL3=OFF
  cmake_build openal OpenAL; cmake_install openal
}
recipe_sfml() {
  # Static, against the libraries built above (Debian's source keeps only stb_image of its own).
  cmake_lib sfml -DSFML_USE_SYSTEM_DEPS=ON -DSFML_BUILD_NETWORK=OFF -DSFML_BUILD_EXAMPLES=OFF \
    -DSFML_BUILD_DOCS=OFF -DSFML_INSTALL_PKGCONFIG_FILES=OFF
  cmake_build sfml; cmake_install sfml
}
recipe_lua() {
  # Lua as Debian builds it (5.2 compatibility on), a static library.
  local files=(); local f
  for f in src/*.c; do case "$f" in src/lua.c|src/luac.c) ;; *) files+=("$f");; esac; done
  mkdir -p "$DEPS/lib" "$DEPS/include"
  make_archive "$DEPS/lib/liblua5.3.a" "$CFLAGS_COMMON -DLUA_COMPAT_5_2" -- "${files[@]}"
  cp src/lua.h src/luaconf.h src/lualib.h src/lauxlib.h src/lua.hpp "$DEPS/include/"
}
recipe_bullet() {
  # Only the three libraries the engine links, compiled directly (Bullet's own CMake files do not
  # configure for MinGW); their headers as Debian lays them out, under include/bullet/.
  mkdir -p "$DEPS/lib" "$DEPS/include/bullet"
  local lib files
  for lib in LinearMath BulletCollision BulletDynamics; do
    mapfile -t files < <(find "src/$lib" -name '*.cpp' | sort)
    make_archive "$DEPS/lib/lib$lib.a" "$CFLAGS_COMMON -Isrc" -- "${files[@]}"
  done
  (cd src && find . -name '*.h' -exec cp --parents {} "$DEPS/include/bullet/" \;)
}
recipe_glew() {
  mkdir -p "$DEPS/lib" "$DEPS/include/GL"
  make_archive "$DEPS/lib/libglew32.a" "$CFLAGS_COMMON -DGLEW_STATIC -DGLEW_NO_GLU -Iinclude" -- src/glew.c
  cp include/GL/glew.h include/GL/wglew.h "$DEPS/include/GL/"
}
recipe_alut() {
  # A DLL: its Windows header declares every function as imported. OpenAL's import library is
  # named in full, since -static would look for a static libOpenAL32.a only.
  mkdir -p "$DEPS/bin" "$DEPS/lib" "$DEPS/include/AL"
  "${NICE[@]}" "$CC" $CFLAGS_COMMON -shared -static -DALUT_BUILD_LIBRARY -DHAVE_STDINT_H=1 \
    -DHAVE_WINDOWS_H=1 -DHAVE_SLEEP=1 -DHAVE__STAT=1 -DHAVE___ATTRIBUTE__=1 -Iinclude -Isrc \
    -I"$DEPS/include" src/*.c -o "$DEPS/bin/alut.dll" -Wl,--out-implib,"$DEPS/lib/libalut.dll.a" \
    "$DEPS/lib/libOpenAL32.dll.a"
  cp include/AL/alut.h "$DEPS/include/AL/"
}
recipe_imgui() {
  # The core and the OpenGL 2 backend; the engine has its own SFML binding.
  mkdir -p "$DEPS/lib" "$DEPS/include/imgui/backends"
  # -w: a warning in its code (GCC 12 on a memset size) is not ours to fix.
  make_archive "$DEPS/lib/libimgui.a" "$CFLAGS_COMMON -w -I." -- imgui.cpp imgui_draw.cpp imgui_tables.cpp \
    imgui_widgets.cpp imgui_demo.cpp backends/imgui_impl_opengl2.cpp
  cp imgui.h imconfig.h imgui_internal.h imstb_rectpack.h imstb_textedit.h imstb_truetype.h "$DEPS/include/imgui/"
  cp backends/imgui_impl_opengl2.h "$DEPS/include/imgui/backends/"
}
recipe_glm() {
  # Header-only: Debian's headers, copied alone (never the host's whole include folder).
  rm -rf "$DEPS/include/glm"; mkdir -p "$DEPS/include"
  cp -r /usr/include/glm "$DEPS/include/glm"
}

version_of() {
  case "$1" in
    glm) dpkg-query -W -f='${Version}' libglm-dev ;;
    openal) source_version openal-soft "$OPENAL_SUITE" ;;
    *) source_version "${SOURCE_OF[$1]}" "$CODENAME|$CODENAME-updates|$CODENAME-security" ;;
  esac
}
stamp_of() {  # what the stamp of a library must hold for its build to be current
  local lib="$1" key dep
  key="$(version_of "$lib") $( { declare -f "recipe_$lib" cmake_lib cmake_build make_archive; \
    echo "$CFLAGS_COMMON"; cat "$TOOLCHAIN"; } | sha256sum | cut -c1-16)"
  for dep in ${NEEDS[$lib]:-}; do key="$key $dep:$(cat "$DEPS/stamps/$dep" 2>/dev/null | sha256sum | cut -c1-8)"; done
  echo "$key"
}

# --- licences -----------------------------------------------------------------------------------
# The Windows engine carries the licence texts of what is built into it or shipped beside it (a
# player on Windows has no /usr/share/doc): $DEPS/licenses/<library>/ holds the Debian copyright
# file of its source package or, where only upstream's tarball is served, upstream's licence files.
keep_licences() {  # <library> <unpacked source folder>
  local out="$DEPS/licenses/$1" f
  rm -rf "$out"; mkdir -p "$out"
  [ -f "$2/debian/copyright" ] && cp "$2/debian/copyright" "$out/copyright"
  for f in "$2"/COPYING* "$2"/LICENSE* "$2"/LICENCE* "$2"/COPYRIGHT* "$2"/docs/LICENSE*; do
    [ -f "$f" ] && cp "$f" "$out/"
  done
  [ -n "$(ls -A "$out")" ] || { echo "no licence text found for $1 in $2" >&2; exit 1; }
}
# For a cache made before the licences were kept: fetches each source again only for its texts.
collect_licences() {
  local lib src
  for lib in "${LIBRARIES[@]}"; do
    [ -n "$(ls -A "$DEPS/licenses/$lib" 2>/dev/null)" ] && continue
    if [ "$lib" = glm ]; then
      mkdir -p "$DEPS/licenses/glm"; cp /usr/share/doc/libglm-dev/copyright "$DEPS/licenses/glm/copyright"
      continue
    fi
    log "$lib: fetching its licence texts"
    src="$(fetch_source "${SOURCE_OF[$lib]}" "$(version_of "$lib")")"
    keep_licences "$lib" "$src"
    rm -rf "$WORK/${SOURCE_OF[$lib]}"
  done
  # The compiler's runtime linked into the programs (winpthreads, the MinGW-w64 CRT start-up code;
  # libstdc++ and libgcc under GCC's runtime library exception).
  mkdir -p "$DEPS/licenses/mingw-w64-runtime"
  cp /usr/share/doc/mingw-w64-common/copyright "$DEPS/licenses/mingw-w64-runtime/copyright"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$DEPS/licenses/mingw-w64-runtime/gcc-runtime-copyright"
}

build_library() {
  local lib="$1" want src
  want="$(stamp_of "$lib")"
  [ -n "${want%% *}" ] || { echo "no source version found for $lib" >&2; exit 1; }
  if [ "$(cat "$DEPS/stamps/$lib" 2>/dev/null)" = "$want" ]; then
    log "$lib: up to date (${want%% *})"; return
  fi
  log "$lib: building ${want%% *}"
  local start=$SECONDS
  if [ "$lib" = glm ]; then
    recipe_glm
  else
    src="$(fetch_source "${SOURCE_OF[$lib]}" "${want%% *}")"
    (cd "$src" && "recipe_$lib")
    keep_licences "$lib" "$src"
  fi
  mkdir -p "$DEPS/stamps"; echo "$want" >"$DEPS/stamps/$lib"
  rm -rf "$WORK/${SOURCE_OF[$lib]}" "$WORK/build-$lib" "$WORK"/obj-*
  log "$lib: done in $((SECONDS - start)) s"
}

# --- the engine ---------------------------------------------------------------------------------
build_engine() {
  local build="$ROOT/build-windows"
  log "engine: configuring and building $build"
  # -O2 as the Linux build: GCC 12 at -O3 warns falsely (-Wrestrict) inside std::string.
  "${NICE[@]}" cmake -S "$ROOT" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "$@" >/dev/null
  "${NICE[@]}" cmake --build "$build" -j"$JOBS"
  log "engine: $build/dist"
  ls "$build/dist"
}

main() {
  local start=$SECONDS lib
  install_packages
  enable_source_packages
  mkdir -p "$DEPS" "$WORK"
  for lib in "${LIBRARIES[@]}"; do build_library "$lib"; done
  collect_licences
  rm -rf "$WORK"
  log "dependencies ready in $DEPS ($(du -sh "$DEPS" | cut -f1)) after $((SECONDS - start)) s"
  build_engine "$@"
  log "done in $((SECONDS - start)) s"
}
main "$@"
exit 0
