#!/usr/bin/env bash
# The set-up's reading of apt package sources: the mirror and an existing deb-src entry, in the
# one-line form, the deb822 form, both, and neither.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
. "$ROOT/scripts/lib/apt_sources.sh"
T="$(mktemp -d)"; trap 'rm -rf "$T"' EXIT
fail=0
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1: expected '$2', got '$3'"; fail=1; else echo "ok   $1"; fi
}
case_dir() { rm -rf "$T/apt"; mkdir -p "$T/apt/sources.list.d"; export APT_DIR="$T/apt"; }

# deb822 only, as a stock Debian 12 machine has it (security archive listed too)
case_dir
cat > "$APT_DIR/sources.list.d/debian.sources" <<'S'
Types: deb
URIs: http://mirror.example.org/debian
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://mirror.example.org/debian-security
Suites: bookworm-security
Components: main
S
check "deb822 mirror" "http://mirror.example.org/debian" "$(apt_debian_mirror)"
check "deb822 without deb-src" 1 "$(apt_has_deb_src && echo 0 || echo 1)"
# a deb-src type in the same stanza as deb
sed -i '0,/^Types: deb$/s//Types: deb deb-src/' "$APT_DIR/sources.list.d/debian.sources"
check "deb822 with deb-src" 0 "$(apt_has_deb_src && echo 0 || echo 1)"
# a disabled deb-src stanza does not count
case_dir
printf 'Types: deb-src\nURIs: http://x.example/debian\nSuites: bookworm\nComponents: main\nEnabled: no\n' \
  > "$APT_DIR/sources.list.d/src.sources"
check "deb822 disabled deb-src" 1 "$(apt_has_deb_src && echo 0 || echo 1)"

# one-line only, with options in brackets
case_dir
printf '# comment\ndeb [signed-by=/k.gpg] https://one.example.net/debian/ bookworm main\ndeb http://security.debian.org/debian-security bookworm-security main\n' \
  > "$APT_DIR/sources.list"
check "one-line mirror" "https://one.example.net/debian/" "$(apt_debian_mirror)"
check "one-line without deb-src" 1 "$(apt_has_deb_src && echo 0 || echo 1)"
echo 'deb-src https://one.example.net/debian/ bookworm main' >> "$APT_DIR/sources.list"
check "one-line with deb-src" 0 "$(apt_has_deb_src && echo 0 || echo 1)"
case_dir
echo '# deb-src https://one.example.net/debian/ bookworm main' > "$APT_DIR/sources.list.d/other.list"
check "commented deb-src" 1 "$(apt_has_deb_src && echo 0 || echo 1)"

# nothing at all: the public mirror, no deb-src, and no failure under pipefail
case_dir
check "no sources" "http://deb.debian.org/debian" "$(apt_debian_mirror)"
check "no sources deb-src" 1 "$(apt_has_deb_src && echo 0 || echo 1)"
exit $fail
