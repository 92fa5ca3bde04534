# Helpers shared by the install and package checks. Each check prints what it found wrong and
# the script ends with status 1 when anything was.
set -uo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# CTest counts status 77 as skipped: for a tool the machine lacks (scripts/install-deps --test
# adds it).
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed (scripts/install-deps --test installs it)"
      exit 77
    fi
  done
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvesta-install-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The files (and links) under a folder, relative to it, sorted as the expected list is.
file_list() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

# Width and height of a PNG, read from its IHDR chunk.
png_size() {
  local bytes
  bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' \n' ' ')
  read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$bytes"
  echo "$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))x$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
}
