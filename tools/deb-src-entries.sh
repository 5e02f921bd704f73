# shellcheck shell=bash
# Sourced by tools/setup.sh (and its test): derives deb-src entries from the machine's own deb
# entries, so that the source archive is the one the machine already uses (a mirror stays a
# mirror) and no host is written in the repository.
#
#   vestrel_deb_src_entries SUITE FILE...
#
# prints, for every enabled deb entry of FILE... that includes SUITE, the same entry for the
# source packages: type deb-src, the same URIs, components and options (its key included), and
# SUITE alone as its suite. Only SUITE: the other suites of the entries (updates, security) and
# other archives are not needed, and an archive without sources would make apt-get update fail.
# Files ending in .sources are read and written in the deb822 format (one stanza per entry),
# the others in the one-line format ("deb [options] URI SUITE COMPONENT..."); a call takes files
# of one format.

vestrel_deb_src_entries() {
  local suite=$1
  shift
  local file entries printed=
  for file in "$@"; do
    [[ -r $file ]] || continue
    case $file in
      *.sources) entries=$(vestrel_deb_src_from_deb822 "$suite" "$file") ;;
      *) entries=$(vestrel_deb_src_from_one_line "$suite" "$file") ;;
    esac
    [[ -n $entries ]] || continue
    # deb822 stanzas are separated by an empty line.
    [[ $file == *.sources && -n $printed ]] && echo
    printf '%s\n' "$entries"
    printed=1
  done
}

# "deb [ options ] URI SUITE COMPONENT..." -> "deb-src [ options ] URI SUITE COMPONENT...".
vestrel_deb_src_from_one_line() {
  awk -v wanted="$1" '
    { sub(/#.*/, "") }
    $1 != "deb" { next }
    {
      i = 2
      options = ""
      if ($i ~ /^\[/) {
        # The options run up to the word that ends in "]".
        options = $i
        while ($i !~ /\]$/ && i < NF) { i++; options = options " " $i }
        i++
      }
      uri = $i; entry_suite = $(i + 1)
      if (entry_suite != wanted || i + 2 > NF) next
      components = ""
      for (j = i + 2; j <= NF; j++) components = components " " $j
      print "deb-src" (options == "" ? "" : " " options) " " uri " " wanted components
    }
  ' "$2"
}

# Stanzas with "Types: deb" (among others) and SUITE in "Suites:" -> the same stanza with
# "Types: deb-src" and "Suites: SUITE"; every other field (URIs, Components, Signed-By with an
# inline key on its continuation lines, ...) as it stands. "Enabled: no" stanzas are skipped.
vestrel_deb_src_from_deb822() {
  awk -v wanted="$1" '
    function flush(   i, line, name, value, types_ok, suite_ok, n, words, w) {
      if (count == 0) return
      types_ok = 0; suite_ok = 0
      for (i = 1; i <= count; i++) {
        line = lines[i]
        if (line ~ /^[ \t]/) continue
        name = tolower(line); sub(/:.*/, "", name)
        value = line; sub(/^[^:]*:[ \t]*/, "", value)
        if (name == "enabled" && tolower(value) ~ /^no/) { count = 0; return }
        n = split(value, words, /[ \t]+/)
        for (w = 1; w <= n; w++) {
          if (name == "types" && words[w] == "deb") types_ok = 1
          if (name == "suites" && words[w] == wanted) suite_ok = 1
        }
      }
      if (types_ok && suite_ok) {
        if (printed) print ""
        printed = 1
        for (i = 1; i <= count; i++) {
          line = lines[i]
          name = tolower(line); sub(/:.*/, "", name)
          if (line ~ /^[ \t]/) print line
          else if (name == "types") print "Types: deb-src"
          else if (name == "suites") print "Suites: " wanted
          else print line
        }
      }
      count = 0
    }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    { lines[++count] = $0 }
    END { flush() }
  ' "$2"
}
