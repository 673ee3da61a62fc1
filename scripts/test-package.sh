#!/usr/bin/env bash
# Makes the .deb from an existing build folder (nothing is compiled again),
# installs it with apt-get as a user would, runs the installed programs and
# checks that every file is where it belongs; then removes the package again.
# Needs root (CI runs as root).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="$(cd "${BUILD_DIR:-build}" && pwd)"
if [ "$(id -u)" -ne 0 ]; then
  echo "test-package: needs root to install the package; not run" >&2
  exit 1
fi

out="$BUILD_DIR/package"
rm -rf "$out"
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$out" >/dev/null
debs=("$out"/cartivo_*.deb)
[ -f "${debs[0]}" ] || { echo "test-package: no cartivo_*.deb in $out" >&2; exit 1; }
deb="${debs[0]}"
echo "test-package: built $(basename "$deb")"
dpkg-deb -f "$deb" Depends

# One install at a time on this machine; the package is removed on every way out.
exec 9>/tmp/cartivo-package-test.lock
flock 9
work="$(mktemp -d)"
cleanup() {
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=600 cartivo >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
(cd "$out" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
  "./$(basename "$deb")" >/dev/null)

fail() { echo "test-package: $*" >&2; exit 1; }

version="$(/usr/bin/cartivo-cli --version)"
[[ "$version" == "cartivo-cli "* ]] || fail "unexpected --version: $version"
echo "test-package: $version"
# Only a command that writes makes the card image; info then reads it.
/usr/bin/cartivo-cli --adapter "sim:$work/x.bin" --yes --quiet erase >/dev/null
info="$(/usr/bin/cartivo-cli --adapter "sim:$work/x.bin" info)"
grep -q "8917=E28F640J3A" <<<"$info" || fail "installed info says: $info"
/usr/bin/cartivo-cli write --help | grep -q -- "--verify" || fail "write --help"

listed="$(dpkg -L cartivo)"
for path in /usr/bin/cartivo-cli \
            /usr/lib/udev/rules.d/60-cartivo.rules \
            /usr/share/applications/cartivo.desktop \
            /usr/share/icons/hicolor/scalable/apps/cartivo.svg \
            /usr/share/man/man1/cartivo-cli.1 \
            /usr/share/bash-completion/completions/cartivo-cli; do
  grep -qx "$path" <<<"$listed" || fail "dpkg -L does not list $path"
  [ -e "$path" ] || fail "$path is listed but missing"
done
# The window, once it is part of the build.
if [ -f ui/CMakeLists.txt ]; then
  grep -qx /usr/bin/cartivo <<<"$listed" || fail "dpkg -L does not list /usr/bin/cartivo"
fi
bash -n /usr/share/bash-completion/completions/cartivo-cli || fail "completion does not parse"
echo "test-package: installed and ran; dpkg -L lists every file"
