# Reads the machine's apt package sources in either form: one-line (sources.list, *.list) and
# deb822 (*.sources). Sourced by scripts/setup and by its test; APT_DIR points at another folder
# in tests (default /etc/apt).

# Every source file that apt reads, one per line; missing ones are skipped.
apt_source_files() {
  local d="${APT_DIR:-/etc/apt}" f
  for f in "$d/sources.list" "$d"/sources.list.d/*.list "$d"/sources.list.d/*.sources; do
    [ -f "$f" ] && printf '%s\n' "$f"
  done
  return 0
}

# Succeeds when some enabled entry already fetches source packages.
apt_has_deb_src() {
  local f
  while read -r f; do
    case "$f" in
      *.sources)
        # a stanza's "Types:" lists deb, deb-src or both; "Enabled: no" turns a stanza off
        awk 'BEGIN{s=0; e=1; found=0}
             /^[[:space:]]*$/ { if (s && e) found=1; s=0; e=1; next }
             tolower($1)=="types:" { for (i=2;i<=NF;i++) if ($i=="deb-src") s=1 }
             tolower($1)=="enabled:" && tolower($2)=="no" { e=0 }
             END { if (s && e) found=1; exit found ? 0 : 1 }' "$f" && return 0 ;;
      *)
        grep -qE '^[[:space:]]*deb-src[[:space:]]' "$f" && return 0 ;;
    esac
  done < <(apt_source_files)
  return 1
}

# The Debian mirror of the first main-archive entry (not the security archive); the public
# mirror when none is found.
apt_debian_mirror() {
  local f m=""
  while read -r f && [ -z "$m" ]; do
    case "$f" in
      *.sources) m="$(awk 'tolower($1)=="uris:" { for (i=2;i<=NF;i++) print $i }' "$f" \
                      | grep -E '^https?://.*/debian/?$' | head -n 1 || true)" ;;
      *) m="$(awk '$1=="deb" { for (i=2;i<=NF;i++) if ($i ~ /^https?:\/\//) { print $i; break } }' "$f" \
                | grep -E '/debian/?$' | head -n 1 || true)" ;;
    esac
  done < <(apt_source_files)
  printf '%s\n' "${m:-http://deb.debian.org/debian}"
}
