#!/usr/bin/env bash
# Builds the two Debian packages as they ship, checks them with Debian's and
# freedesktop's own tools, installs them with apt-get as a user would, runs the
# installed programs, and purges them again: nothing may be left behind.
#
# The packages are built by scripts/build-package.sh in a folder of their own
# (PACKAGE_BUILD_DIR, default BUILD_DIR-deb): only the two programs, with
# Debian's flags; the test build keeps its own.
# Needs root (CI runs as root).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
say() { echo "test-package: $*"; }
fail() { echo "test-package: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "test-package: needs root to install the packages; not run" >&2
  exit 1
fi

# The tools of the checks (Debian 12); only what is missing is installed.
TOOLS=(dpkg-dev binutils lintian appstream appstream-compose desktop-file-utils man-db
       bash-completion librsvg2-bin)
. "$(dirname "$0")/install-missing.sh"
install_missing "${TOOLS[@]}" >/dev/null

# --- Build -------------------------------------------------------------------
BUILD_DIR="${BUILD_DIR:-build}"
pkg_build="$(realpath -m "${PACKAGE_BUILD_DIR:-$BUILD_DIR-deb}")"
PACKAGE_BUILD_DIR="$pkg_build" ./scripts/build-package.sh >/dev/null
out="$pkg_build/packages"
cli_deb="$(echo "$out"/cartivo-cli_*.deb)"
win_deb="$(echo "$out"/cartivo_*.deb)"
[ -f "$cli_deb" ] && [ -f "$win_deb" ] || fail "expected cartivo-cli_*.deb and cartivo_*.deb in $out"
say "built the packages with Debian's flags in $pkg_build ($((SECONDS - started)) s)"

# cpack once more over the same programs: the timestamps come from the changelog
# (SOURCE_DATE_EPOCH), so the packages must match byte for byte. A second later,
# so a time taken from the clock would show.
sleep 1
rm -rf "$out-again"
cpack --config "$pkg_build/CPackConfig.cmake" -B "$out-again" >/dev/null
for deb in "$cli_deb" "$win_deb"; do
  cmp -s "$deb" "$out-again/$(basename "$deb")" || fail "$(basename "$deb") differs between two runs"
  say "built $(basename "$deb"): $(stat -c %s "$deb") bytes, the same in two runs"
done

work="$(mktemp -d)"
installing=0
cleanup() {
  if [ "$installing" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 \
      cartivo cartivo-cli >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- The packages as files -----------------------------------------------------
field() { dpkg-deb -f "$1" "$2"; }
version="$(field "$cli_deb" Version)"
[ "$(dpkg-parsechangelog -l packaging/changelog -S Version)" = "$version" ] ||
  fail "packaging/changelog's latest entry is not $version"
release="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' packaging/org.cartivo.Cartivo.metainfo.xml | head -1)"
[ "$release" = "$version" ] || fail "the metainfo's latest release is $release, not $version"
say "cartivo-cli Depends: $(field "$cli_deb" Depends)"
say "cartivo Depends: $(field "$win_deb" Depends)"
if field "$cli_deb" Depends | grep -qi qt; then fail "cartivo-cli depends on Qt"; fi
field "$win_deb" Depends | grep -q "cartivo-cli (= $version)" || fail "cartivo does not depend on cartivo-cli"
field "$win_deb" Depends | grep -q libqt6widgets6 || fail "cartivo does not depend on Qt's widgets"

# lintian: no error and no warning.
if ! lintian --allow-root --fail-on error,warning "$cli_deb" "$win_deb" >"$work/lintian.txt" 2>&1; then
  cat "$work/lintian.txt" >&2
  fail "lintian found errors or warnings"
fi
if [ -s "$work/lintian.txt" ]; then say "lintian:"; cat "$work/lintian.txt"; else say "lintian: no output"; fi

unpacked="$work/unpacked"
dpkg-deb -x "$cli_deb" "$unpacked"
dpkg-deb -x "$win_deb" "$unpacked"

# Hardening, read from the programs themselves.
for program in cartivo-cli cartivo; do
  bin="$unpacked/usr/bin/$program"
  readelf -d "$bin" | grep -q 'FLAGS.*BIND_NOW' || fail "$program: no BIND_NOW"
  readelf -lW "$bin" | grep -q GNU_RELRO || fail "$program: no RELRO"
  readelf -dW "$bin" | grep -q 'FLAGS_1.*PIE' || fail "$program: not position-independent"
  syms="$(readelf --dyn-syms -W "$bin")"
  grep -q '__stack_chk_fail' <<<"$syms" || fail "$program: no stack protector"
  grep -qE '__[a-z]+_chk(@| |$)' <<<"$syms" || fail "$program: no fortified functions"
done
say "both programs: BIND_NOW, RELRO, PIE, stack protector, fortified functions"

# freedesktop's and man's own checks.
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.cartivo.Cartivo.metainfo.xml" >/dev/null ||
  fail "the metainfo does not validate"
desktop-file-validate "$unpacked/usr/share/applications/cartivo.desktop" || fail "the desktop entry"
for page in cartivo cartivo-cli; do
  warnings="$(MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
# What a software centre makes of the packages: one component, offered for the adapter.
appstreamcli compose --no-color --origin=cartivo --prefix=/usr --result-root="$work/compose" \
  "$unpacked" >"$work/compose.log" 2>&1 || { cat "$work/compose.log" >&2; fail "appstreamcli compose"; }
catalog="$(zcat "$work"/compose/usr/share/swcatalog/xml/cartivo.xml.gz)"
[ "$(grep -c '<component ' <<<"$catalog")" = 1 ] || fail "composed: $catalog"
grep -q '<modalias>usb:v4670p9394d\*</modalias>' <<<"$catalog" || fail "no modalias in: $catalog"
grep -q '<icon type="cached"' <<<"$catalog" || fail "no icon in: $catalog"
# The PNGs are renderings of the SVG as it is now.
./scripts/render-icons.sh "$work/icons"
for size in 48x48 64x64 128x128 256x256; do
  cmp -s "$work/icons/$size/cartivo.png" "packaging/icons/$size/cartivo.png" ||
    fail "packaging/icons/$size/cartivo.png is not the SVG's rendering: run scripts/render-icons.sh"
done
say "metainfo, desktop entry, man pages and icons pass; composed one component"

# The postinst, where udev runs and where it does not, in a mount namespace of
# its own with a stand-in udevadm that notes how it was called.
postinst="$work/postinst"
dpkg-deb --ctrl-tarfile "$cli_deb" | tar -xO ./postinst >"$postinst"
mkdir "$work/fakebin"
printf '#!/bin/sh\necho "udevadm $*" >>"%s/udevadm.log"\nexit "${FAKE_UDEVADM_EXIT:-0}"\n' "$work" \
  >"$work/fakebin/udevadm"
chmod +x "$work/fakebin/udevadm" "$postinst"
run_postinst() {  # $1: udev runs (yes/no); $2: udevadm's exit status
  rm -f "$work/udevadm.log"
  unshare --mount --propagation private sh -c '
    mount -t tmpfs none /run
    [ "$1" = yes ] && mkdir /run/udev && : >/run/udev/control
    PATH="$2:$PATH" FAKE_UDEVADM_EXIT="$3" "$4" configure' sh "$1" "$work/fakebin" "$2" "$postinst"
  cat "$work/udevadm.log" 2>/dev/null || true
}
[ -z "$(run_postinst no 0)" ] || fail "postinst calls udevadm where udev does not run"
expected="udevadm control --reload-rules
udevadm trigger --action=add --subsystem-match=usb --attr-match=idVendor=4670 --attr-match=idProduct=9394"
[ "$(run_postinst yes 0)" = "$expected" ] || fail "postinst where udev runs: $(run_postinst yes 0)"
[ "$(run_postinst yes 1)" = "$expected" ] || fail "postinst fails when udevadm does"
say "postinst reloads and triggers udev only where it runs"

# --- Installed -----------------------------------------------------------------
# One install at a time on this machine; the packages are purged on every way out.
exec 9>/tmp/cartivo-package-test.lock
flock 9
installing=1
# What the packages will put there, and which of it is there already.
watched="$work/watched"
{ dpkg-deb -c "$cli_deb"; dpkg-deb -c "$win_deb"; } | awk '{print $6}' | sed 's|^\./|/|; s|/$||' |
  grep -v '^$' | sort -u >"$watched"
echo /etc/udev/rules.d/60-cartivo.rules >>"$watched"
while read -r path; do [ -e "$path" ] && echo "$path"; done <"$watched" >"$work/there-before" || true

apt_install() {
  (cd "$(dirname "$1")" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    -o DPkg::Lock::Timeout=600 "./$(basename "$1")" >/dev/null)
}
# The programs run with a home and a work folder of their own.
export HOME="$work/home" CARTIVO_WORK_DIR="$work/workdir" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The command line alone: no Qt library comes with it, nor is one linked.
apt_install "$cli_deb"
if apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
     --no-replaces --no-enhances cartivo-cli | grep -qi 'libqt'; then
  fail "installing cartivo-cli pulls in Qt"
fi
if ldd /usr/bin/cartivo-cli | grep -qi qt; then fail "cartivo-cli links Qt"; fi
say "cartivo-cli installed alone: no Qt library in its dependencies or its links"

cli_version="$(/usr/bin/cartivo-cli --version)"
[ "$cli_version" = "cartivo-cli $version" ] || fail "unexpected --version: $cli_version"
# Only a command that writes makes the card image; info then reads it.
/usr/bin/cartivo-cli --adapter "sim:$work/x.bin" --yes --quiet erase >/dev/null
info="$(/usr/bin/cartivo-cli --adapter "sim:$work/x.bin" info)"
grep -q "8917=E28F640J3A" <<<"$info" || fail "installed info says: $info"
/usr/bin/cartivo-cli write --help | grep -q -- "--verify" || fail "write --help"

# The window beside it.
apt_install "$win_deb"
# Every library resolves at start (BIND_NOW); a bad adapter address is refused.
set +e
refused="$(QT_QPA_PLATFORM=offscreen CARTIVO_ADAPTER=bogus /usr/bin/cartivo 2>&1)"
status=$?
# And over a simulated card it starts and keeps running until stopped.
QT_QPA_PLATFORM=offscreen CARTIVO_ADAPTER="sim:$work/x.bin" timeout 3 /usr/bin/cartivo >/dev/null 2>&1
running=$?
set -e
[ "$status" = 2 ] && grep -q 'CARTIVO_ADAPTER must be' <<<"$refused" || fail "cartivo: $status $refused"
[ "$running" = 124 ] || fail "cartivo ended by itself with status $running"

listed_cli="$(dpkg -L cartivo-cli)"
listed_win="$(dpkg -L cartivo)"
while read -r package path; do
  listed=$listed_cli
  [ "$package" = cartivo ] && listed=$listed_win
  grep -qx "$path" <<<"$listed" || fail "dpkg -L $package does not list $path"
  [ -e "$path" ] || fail "$path is listed but missing"
done <<EOF
cartivo-cli /usr/bin/cartivo-cli
cartivo-cli /usr/lib/udev/rules.d/60-cartivo.rules
cartivo-cli /usr/share/man/man1/cartivo-cli.1.gz
cartivo-cli /usr/share/bash-completion/completions/cartivo-cli
cartivo-cli /usr/share/doc/cartivo-cli/copyright
cartivo-cli /usr/share/doc/cartivo-cli/changelog.gz
cartivo /usr/bin/cartivo
cartivo /usr/share/applications/cartivo.desktop
cartivo /usr/share/icons/hicolor/scalable/apps/cartivo.svg
cartivo /usr/share/icons/hicolor/48x48/apps/cartivo.png
cartivo /usr/share/icons/hicolor/64x64/apps/cartivo.png
cartivo /usr/share/icons/hicolor/128x128/apps/cartivo.png
cartivo /usr/share/icons/hicolor/256x256/apps/cartivo.png
cartivo /usr/share/metainfo/org.cartivo.Cartivo.metainfo.xml
cartivo /usr/share/man/man1/cartivo.1.gz
cartivo /usr/share/doc/cartivo/copyright
cartivo /usr/share/doc/cartivo/changelog.gz
EOF
grep -q 'License: BSD-3-clause' /usr/share/doc/cartivo-cli/copyright || fail "no CLI11 notice"
say "installed and ran; dpkg -L lists every file"

# The installed completion, through its table of typed lines.
bash tests/packaging/completion.sh /usr/share/bash-completion/completions/cartivo-cli

# Purged, nothing of either package is left.
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 cartivo cartivo-cli >/dev/null
for package in cartivo cartivo-cli; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' installed$'; then
    fail "$package is still installed"
  fi
done
while read -r path; do
  if [ -e "$path" ] && ! grep -qx "$path" "$work/there-before"; then fail "left behind: $path"; fi
done <"$watched"
say "purged both: nothing left behind ($(wc -l <"$watched") paths watched)"
say "passed in $((SECONDS - started)) s"
