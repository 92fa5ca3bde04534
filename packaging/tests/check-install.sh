#!/usr/bin/env bash
# cmake --install --strip into a scratch prefix: the files in place, the programs stripped, and
# the installed disk at work (--version, --songs, --demo into a scratch cache folder).
# Usage: check-install.sh BUILD_DIR SOURCE_DIR VERSION
build=$1 source=$2 version=$3
. "$source/packaging/tests/common.sh"

prefix="$scratch/prefix"
# Stripped, as the README's install lines give it.
if ! cmake --install "$build" --prefix "$prefix" --strip >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  fail "cmake --install failed"
  finish
fi
if ! diff -u "$source/packaging/tests/installed-files.txt" <(file_list "$prefix"); then
  fail "the installed files differ from packaging/tests/installed-files.txt"
fi
# DESTDIR puts the same tree under the staging folder.
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/orvesta >/dev/null 2>&1
if ! diff -q "$source/packaging/tests/installed-files.txt" \
    <(file_list "$scratch/stage/opt/orvesta") >/dev/null; then
  fail "DESTDIR install differs from the expected files"
fi

for program in orvesta orvesta-modinfo orvesta-demo-songs; do
  [[ -x "$prefix/bin/$program" ]] || fail "bin/$program is not executable"
  if readelf -S "$prefix/bin/$program" | grep -q '\.debug_'; then
    fail "bin/$program keeps its debug information after --strip"
  fi
done
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/orvesta.png"
  [[ -f "$icon" ]] && [[ "$(png_size "$icon")" == "${size}x${size}" ]] ||
    fail "icon ${size}x${size} is missing or of another size"
done

disk="$prefix/bin/orvesta"
[[ "$("$disk" --version)" == "orvesta $version" ]] || fail "--version is not 'orvesta $version'"

# --songs: the named folder is checked like the current one.
mkdir "$scratch/empty"
output=$("$disk" --songs "$scratch/empty" 2>&1)
status=$?
[[ $status == 1 && "$output" == *"KELVRANE.S3M is missing or corrupt."* ]] ||
  fail "--songs on an empty folder: status $status, output: $output"

# --demo: the songs are written into the cache folder once, then the disk starts; with no
# terminal to show it on (standard input is not one) it ends there with status 1.
cache="$scratch/cache"
songs="$cache/orvesta/demo-songs"
for run in first second; do
  output=$(XDG_CACHE_HOME="$cache" "$disk" --demo --terminal </dev/null 2>&1)
  status=$?
  [[ $status == 1 && "$output" == *"cannot use this terminal"* ]] ||
    fail "--demo ($run run): status $status, output: $output"
  if [[ $run == second && "$output" == *"writing the demo songs"* ]]; then
    fail "--demo wrote the songs again although they were there"
  fi
done
for song in KELVRANE.S3M:574730 ANCIENT.S3M:339672 DATA.S3M:256561 NO_GOOD.S3M:463490 \
    BRAIN.S3M:339278 ABOVE.S3M:387102; do
  name=${song%%:*} size=${song##*:}
  [[ "$(stat -c %s "$songs/$name" 2>/dev/null)" == "$size" ]] ||
    fail "--demo did not write $name at $size bytes"
done
# The demo songs are the ones the generator writes.
"$prefix/bin/orvesta-demo-songs" "$scratch/generated" >/dev/null ||
  fail "orvesta-demo-songs failed"
diff -r "$songs" "$scratch/generated" >/dev/null || fail "--demo songs differ from the tool's"

# A cache folder that cannot be made: a clear message and status 1.
touch "$scratch/not-a-folder"
output=$(XDG_CACHE_HOME="$scratch/not-a-folder" "$disk" --demo --terminal </dev/null 2>&1)
status=$?
[[ $status == 1 && "$output" == *"cannot write the demo songs into $scratch/not-a-folder"* ]] ||
  fail "--demo into an unwritable place: status $status, output: $output"

finish
