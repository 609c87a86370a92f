# Shared by the run, test and install commands: the packages each needs and
# the build.
# Sourced, not run.
# A failing step fails the command, also inside $(...).
shopt -s inherit_errexit
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR="$ROOT/build"
SANITIZE_BUILD_DIR="$ROOT/build-sanitize"
WINDOWS_BUILD_DIR="$ROOT/build-windows"
WEB_BUILD_DIR="$ROOT/build-web"

BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libcups2-dev librsvg2-bin)
# Only for the benchmarks (-DDIPSWITCH_BENCHMARKS=ON): scripts/install-packages --bench.
BENCH_PACKAGES=(pkg-config libxcb1-dev libxcb-xtest0-dev libxcb-damage0-dev)
# The X11 and Wayland platform plugins: the window opens natively on either.
RUN_PACKAGES=(qt6-qpa-plugins qt6-wayland fonts-liberation)
TEST_PACKAGES=(xvfb xauth xdotool xclip x11-utils imagemagick poppler-utils python3 python3-xlib fontconfig
               cups-daemon cups-client cups-filters dbus-daemon dbus-bin at-spi2-core qt6-gtk-platformtheme locales
               clang libclang-rt-dev weston dpkg-dev lintian desktop-file-utils appstream)
# The screen reader and what it speaks through, with a small window manager;
# what these recommend (voices, sound, braille) the test does without.
SCREEN_READER_PACKAGES=(orca speech-dispatcher openbox)

# The Windows build and its tests: the cross compiler, the host tools of the
# Qt version whose source is built for Windows, the source's unpacker, Wine
# to run the programs and NSIS to make the installer.
WINDOWS_BUILD_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
                        icoutils qt6-base-dev-tools qt6-base-dev dpkg-dev nsis)
# python3-fonttools makes the stand-in for Windows' outline face from
# Liberation Sans; python3-pil reads the texts off the window's pictures.
WINDOWS_TEST_PACKAGES=(wine wine64 openbox fonts-liberation python3-fonttools python3-pil)

# The page: the switch bank compiled to WebAssembly, the icons drawn from
# the SVG, node for the page's tests and the browsers they drive (Chromium,
# Firefox ESR, and WebKitGTK, whose driver runs its MiniBrowser on Xvfb).
WEB_BUILD_PACKAGES=(cmake ninja-build emscripten librsvg2-bin nodejs)
# DejaVu and Noto Mono: fonts for the README's pictures of the page and its fields.
WEB_TEST_PACKAGES=(chromium firefox-esr webkit2gtk-driver xvfb xauth poppler-utils zbar-tools python3 fonts-dejavu-core fonts-noto-mono)
# A real spreadsheet, to open the rig's CSV as a technician does.
SPREADSHEET_PACKAGES=(libreoffice-calc-nogui)

# The page tests' npm packages, as the lock file pins them, into
# tests/web/node_modules; again only when the lock file has changed.
install_web_test_modules() {
  local modules=$ROOT/tests/web/node_modules
  cmp -s "$ROOT/tests/web/package-lock.json" "$modules/.installed-lock" 2>/dev/null && return 0
  echo "Installing the page tests' npm packages"
  (cd "$ROOT/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$ROOT/tests/web/package-lock.json" "$modules/.installed-lock"
}

# How long apt waits for another package manager to finish.
APT_LOCK_WAIT=${DIPSWITCH_APT_LOCK_WAIT:-600}

# install_missing [--no-recommends] PACKAGE...
install_missing() {
  local recommends=()
  if [ "${1:-}" = --no-recommends ]; then
    recommends=(--no-install-recommends)
    shift
  fi
  local missing=() wanted
  # Each package once, however many lists name it; one query for all.
  mapfile -t wanted < <(printf '%s\n' "$@" | sort -u)
  mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}") \
    <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
      awk '/ install ok installed$/ {print $1}' | sort -u))
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing ${missing[*]}"
  local apt=(apt-get -o DPkg::Lock::Timeout="$APT_LOCK_WAIT" -o Dpkg::Use-Pty=0)
  # apt waits for the package database's lock, but not for the package
  # lists' lock that a running update holds: that wait is ours.
  local waited=0 output
  until output=$("${sudo[@]}" env LC_ALL=C "${apt[@]}" update -qq 2>&1); do
    if ! grep -q "Could not get lock" <<<"$output" || [ "$waited" -ge "$APT_LOCK_WAIT" ]; then
      echo "$output" >&2
      return 1
    fi
    [ "$waited" -eq 0 ] && echo "Waiting for another package manager to finish"
    sleep 2 # apt has no way to wait for the lock to be given up
    waited=$((waited + 2))
  done
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "${recommends[@]}" "${missing[@]}" >/dev/null
}

# build [TARGET...]: configures and builds everything, or just the targets named.
build() {
  configure_and_build "$BUILD_DIR" "$@"
}

# The same with AddressSanitizer and UndefinedBehaviorSanitizer, in a tree of its own.
build_sanitized() {
  configure_and_build "$SANITIZE_BUILD_DIR" -DDIPSWITCH_SANITIZE=ON
}

# The Windows program, its tests and its installer, with the Qt for Windows
# in the folder given (scripts/windows-qt); the tests run under Wine.
build_windows() {
  configure_and_build "$WINDOWS_BUILD_DIR" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="$1/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$ROOT/tests/windows/run-test"
}

# The page into build-web/site/: static files for any web host. The files
# the page loads lie in a folder named for the site's content, so a page
# finds its own version's files even while a newer version takes over; the
# service worker keeps them under the same name. Each build replaces the
# site whole. Which files there are, and which part of the page loads each,
# web/files.txt says.
# web_files [PART...]: the files of the parts named, or of every part.
web_files() {
  local part files
  while read -r part files; do
    case "$part" in '' | '#'*) continue ;; esac
    if [ $# -eq 0 ] || [[ " $* " == *" $part "* ]]; then printf '%s\n' $files; fi
  done <"$ROOT/web/files.txt"
}
WEB_QR_FILE=handon/qr.js
WEB_DECODER_DIR=handon/zxing/
# The files the service worker keeps from the first visit: all but the
# scanner's, kept once used.
web_kept_files() {
  web_files | grep -vxF -f <(web_files scanner)
}

# The page's own npm packages into web/node_modules; again only when the
# lock file has changed.
install_page_modules() {
  local modules=$ROOT/web/node_modules
  cmp -s "$ROOT/web/package-lock.json" "$modules/.installed-lock" 2>/dev/null && return 0
  command -v npm >/dev/null || install_missing npm
  echo "Installing the page's npm packages"
  (cd "$ROOT/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$ROOT/web/package-lock.json" "$modules/.installed-lock"
}
build_web() {
  local core=$WEB_BUILD_DIR/core site=$WEB_BUILD_DIR/site
  local new=$WEB_BUILD_DIR/site.new
  # emscripten's own scripts take their modules (acorn) from Debian's node folder.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  if [ ! -f "$core/build.ninja" ]; then
    emcmake cmake -S "$ROOT/web" -B "$core" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  fi
  cmake --build "$core"
  rm -rf "$new"
  mkdir -p "$new/files"
  cp "$ROOT"/web/index.html "$new/"
  # The manifest without its layout: it comes with the first visit's bytes.
  node -e 'process.stdout.write(JSON.stringify(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))))' \
    "$ROOT/web/manifest.webmanifest" >"$new/manifest.webmanifest"
  install_page_modules
  local file
  for file in $(web_files); do
    mkdir -p "$new/files/$(dirname "$file")"
    if [ "$file" = "$WEB_QR_FILE" ]; then
      # The library as published, with its licence's notice.
      local qr=$ROOT/web/node_modules/uqr
      {
        printf '/*! uqr %s | MIT License | %s */\n' "$(node -p "require('$qr/package.json').version")" \
          "$(grep '^Copyright' "$qr/LICENSE" | paste -sd ';' | sed 's/;/; /g')"
        cat "$qr/dist/index.mjs"
      } >"$new/files/$file"
    elif [[ "$file" == "$WEB_DECODER_DIR"* ]]; then
      # ZXing-C++'s reader as published (its ES modules and their module),
      # the scripts with their licence's notice.
      local decoder=$ROOT/web/node_modules/zxing-wasm rel=${file#"$WEB_DECODER_DIR"}
      if [[ "$file" == *.wasm ]]; then
        cp "$decoder/dist/$rel" "$new/files/$file"
      else
        {
          printf '/*! zxing-wasm %s | MIT License | %s */\n' "$(node -p "require('$decoder/package.json').version")" \
            "$(grep '^Copyright' "$decoder/LICENSE" | paste -sd ';' | sed 's/;/; /g')"
          cat "$decoder/dist/es/$rel"
        } >"$new/files/$file"
      fi
    elif [[ "$file" == *.wasm ]]; then
      cp "$core/modules/$file" "$new/files/$file"
    else
      cp "$ROOT/web/$file" "$new/files/$file"
    fi
  done
  # Pictures only: a browser draws an SVG icon by building a document for it
  # on the page's main thread, while the page loads.
  local icon=$ROOT/resources/org.velkaro.dipswitch.svg
  for size in 32 180 192 512; do
    rsvg-convert -w "$size" -h "$size" "$icon" -o "$new/icon-$size.png"
  done
  # Maskable: the switch bank inside the middle 80% that every mask keeps,
  # on the icon's yellow to the edges.
  {
    echo '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
    echo '<rect width="32" height="32" fill="#ffff00"/><g transform="translate(3.2 3.2) scale(0.8)">'
    sed -n '/<svg/,/<\/svg>/p' "$icon" | sed '1d;$d'
    echo '</g></svg>'
  } | rsvg-convert -w 512 -h 512 -o "$new/icon-maskable-512.png"
  local version
  version=$(cd "$new" && find . -type f | sort | xargs cat | sha256sum | cut -c1-16)
  mv "$new/files" "$new/$version"
  for file in $(web_files first); do
    sed -i "s#\(href\|src\)=\"$file\"#\1=\"$version/$file\"#" "$new/index.html"
  done
  # The service worker keeps the files of this version: the scanner's once used.
  sed -e "s/^const VERSION = .*/const VERSION = '$version';/" \
    -e "s#^const VERSIONED_FILES = .*#const VERSIONED_FILES = [$(web_kept_files | sed "s/.*/'&'/" | paste -sd, | sed 's/,/, /g')];#" \
    -e "s#^const ON_USE_FILES = .*#const ON_USE_FILES = [$(web_files scanner | sed "s/.*/'&'/" | paste -sd, | sed 's/,/, /g')];#" \
    "$ROOT/web/sw.js" >"$new/sw.js"
  rm -rf "$site"
  mv "$new" "$site"
}

configure_and_build() {
  local dir=$1 werror=OFF options=() targets=()
  shift
  for arg in "$@"; do
    case "$arg" in -D*) options+=("$arg") ;; *) targets+=("$arg") ;; esac
  done
  [ "${CI:-}" = true ] && werror=ON
  options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIPSWITCH_WERROR="$werror" "${options[@]}")
  # Configured once per set of options: the build itself notices a changed
  # CMakeLists.txt and configures again.
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.configured-with" 2>/dev/null)" != "${options[*]}" ]; then
    cmake -S "$ROOT" -B "$dir" "${options[@]}" >/dev/null
    printf '%s\n' "${options[*]}" >"$dir/.configured-with"
  fi
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" --target "${targets[@]}"
  else
    cmake --build "$dir"
  fi
}
