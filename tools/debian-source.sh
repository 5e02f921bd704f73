# Helpers of the scripts that build libraries for mingw-w64 from Debian's source packages;
# sourced, not run.

# debian_source PACKAGE DIR: fetches the source package into the current folder once and
# unpacks its original tarball into DIR once; prints the tarball's name.
debian_source() {
  local package=$1 dir=$2 tarball
  if ! compgen -G "${package}_*.orig.tar.*" >/dev/null; then
    echo "$package: fetching Debian's $package source package" >&2
    apt-get source --download-only -qq "$package" 2> >(grep -v 'unsandboxed as root' >&2) ||
      return 1
  fi
  tarball=$(compgen -G "${package}_*.orig.tar.*" | sort | tail -n 1) || return 1
  if [[ ! -d $dir ]] || [[ -z $(ls -A "$dir") ]]; then
    mkdir -p "$dir"
    tar -xf "$tarball" -C "$dir" --strip-components=1 || return 1
  fi
  echo "$tarball"
}

# logged LOG COMMAND...: runs a command with its output in a log file, which is shown when the
# command fails.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "failed, see $log" >&2; return 1; }
}
