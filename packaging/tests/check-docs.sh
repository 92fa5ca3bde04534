#!/usr/bin/env bash
# The manual pages (as the build fills them in) and the desktop entry pass their linters, carry
# the project's version, and name every option the programs take.
# Usage: check-docs.sh BUILD_DIR SOURCE_DIR VERSION
build=$1 source=$2 version=$3
. "$source/packaging/tests/common.sh"
need_tools mandoc desktop-file-validate

for page in orvesta orvesta-modinfo orvesta-demo-songs; do
  file="$build/installed/$page.1"
  if [[ ! -f "$file" ]]; then
    fail "$file was not made by the build"
    continue
  fi
  lint=$(mandoc -T lint -W warning "$file" 2>&1) || fail "mandoc on $page.1: $lint"
  head -n 3 "$file" | grep -q "^\.TH .* \"orvesta $version\"" ||
    fail "$page.1 does not carry version $version in its .TH line"
  [[ "$(gzip -dc "$file.gz")" == "$(cat "$file")" ]] || fail "$page.1.gz is not $page.1"
done

# Every option that --help lists is described in the manual page.
options=$("$build/orvesta" --help | grep -oE -- '--[a-z]+' | sort -u)
[[ -n "$options" ]] || fail "orvesta --help lists no options"
for option in $options; do
  grep -qF -- "\\-\\-${option#--}" "$build/installed/orvesta.1" ||
    fail "orvesta.1 does not describe $option"
done

desktop="$source/packaging/orvesta.desktop"
report=$(desktop-file-validate "$desktop" 2>&1)
[[ $? == 0 && -z "$report" ]] || fail "desktop-file-validate: $report"
grep -qx 'Icon=orvesta' "$desktop" || fail "the desktop entry does not name the orvesta icon"
grep -qE '^Exec=orvesta( |$)' "$desktop" || fail "the desktop entry does not start orvesta"

finish
