# Shared by the run and test commands: the packages each needs and the build.
# Sourced, not run.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR="$ROOT/build"

BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libcups2-dev fonts-liberation)
RUN_PACKAGES=(qt6-qpa-plugins libqt6printsupport6 fonts-liberation)
TEST_PACKAGES=(xvfb xauth xdotool xclip x11-utils imagemagick poppler-utils
               cups-daemon cups-client cups-filters dbus-daemon dbus-bin at-spi2-core)

install_missing() {
  local missing=() package
  for package in "$@"; do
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
  local werror=OFF
  [ "${CI:-}" = true ] && werror=ON
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDIPSWITCH_WERROR="$werror" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build "$BUILD_DIR" --target "$@"
  else
    cmake --build "$BUILD_DIR"
  fi
}
