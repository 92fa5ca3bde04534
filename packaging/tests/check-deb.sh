#!/usr/bin/env bash
# cpack -G DEB: the package's name, control fields and contents, and lintian finds no errors
# (its warnings are printed for the record).
# Usage: check-deb.sh BUILD_DIR SOURCE_DIR VERSION
build=$1 source=$2 version=$3
. "$source/packaging/tests/common.sh"
need_tools cpack dpkg-deb dpkg-shlibdeps

arch=$(dpkg --print-architecture)
if ! (cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack -G DEB failed"
  finish
fi
deb="$scratch/out/orvesta_${version}_${arch}.deb"
if [[ ! -f "$deb" ]]; then
  ls "$scratch/out" >&2
  fail "no orvesta_${version}_${arch}.deb"
  finish
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == orvesta ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version)"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
[[ "$(field Section)" == sound ]] || fail "Section: $(field Section)"
description=$(field Description)
[[ "$(head -n1 <<<"$description")" == *"music disk"* && $(wc -l <<<"$description") -gt 3 ]] ||
  fail "Description lacks its synopsis or long text: $description"
depends=$(field Depends)
# libadplug: the FM chip's emulator, which AdLib instruments play on.
for library in libsdl2-2.0-0 libsndfile1 libadplug-2.3.3-0 libc6; do
  [[ "$depends" == *"$library "* || "$depends" == *"$library" ]] ||
    fail "Depends lacks $library: $depends"
done
# The player is our own: no other player's library is needed to run the disk.
[[ "$depends" != *libxmp* && "$depends" != *libopenmpt* ]] || fail "Depends names a player: $depends"

# The same files as cmake --install, under /usr.
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort)
if ! diff -u "$source/packaging/tests/installed-files.txt" <(echo "$contents"); then
  fail "the package's files differ from packaging/tests/installed-files.txt"
fi
owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[[ "$owners" == root/root ]] || fail "files not owned by root: $owners"

if command -v lintian >/dev/null; then
  report=$(lintian --allow-root "$deb" 2>&1)
  echo "lintian: ${report:-no tags}"
  grep -q '^E: ' <<<"$report" && fail "lintian reports errors"
else
  echo "lintian is not installed: not run (scripts/install-deps --test installs it)"
fi

finish
