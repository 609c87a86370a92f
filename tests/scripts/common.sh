# Shared by the run and test commands: the packages each needs and the build.
# Sourced, not run.
# A failing step fails the command, also inside $(...).
shopt -s inherit_errexit
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR="$ROOT/build"
SANITIZE_BUILD_DIR="$ROOT/build-sanitize"
PACKAGE_BUILD_DIR="$ROOT/build-package"

BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libcups2-dev librsvg2-bin pkg-config libxcb1-dev)
# The X11 and Wayland platform plugins: the window opens natively on either.
RUN_PACKAGES=(qt6-qpa-plugins qt6-wayland fonts-liberation)
TEST_PACKAGES=(xvfb xauth xdotool xclip x11-utils imagemagick poppler-utils python3
               cups-daemon cups-client cups-filters dbus-daemon dbus-bin at-spi2-core
               clang libclang-rt-14-dev weston dpkg-dev lintian desktop-file-utils appstream)

install_missing() {
  local missing=() package
  # Each package once, however many lists name it.
  for package in $(printf '%s\n' "$@" | sort -u); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq -o Dpkg::Use-Pty=0 "${missing[@]}" >/dev/null
}

# build [TARGET...]: configures and builds everything, or just the targets named.
build() {
  configure_and_build "$BUILD_DIR" "$@"
}

# The same with AddressSanitizer and UndefinedBehaviorSanitizer, in a tree of its own.
build_sanitized() {
  configure_and_build "$SANITIZE_BUILD_DIR" -DDIPSWITCH_SANITIZE=ON
}

# The Debian package, from a Release build of the program alone; prints its path.
build_package() {
  configure_and_build "$PACKAGE_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DDIPSWITCH_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >&2
  (cd "$PACKAGE_BUILD_DIR" && cpack -G DEB >&2)
  ls "$PACKAGE_BUILD_DIR"/dipswitch_*.deb
}

configure_and_build() {
  local dir=$1 werror=OFF options=() targets=()
  shift
  for arg in "$@"; do
    case "$arg" in -D*) options+=("$arg") ;; *) targets+=("$arg") ;; esac
  done
  [ "${CI:-}" = true ] && werror=ON
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDIPSWITCH_WERROR="$werror" "${options[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" --target "${targets[@]}"
  else
    cmake --build "$dir"
  fi
}
