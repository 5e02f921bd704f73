# shellcheck shell=bash
# Sourced by the scripts that run Windows programs: the project's Wine prefix, an X server when
# there is no display, and one persistent Wine server for a whole run.
#
#   vestrel_wine_prefix   creates the prefix (once) in $VESTREL_BUILD_DIR/wine, with the pixel
#                         density $VESTREL_WINE_DPI when that is set, as a copy of the template
#                         in $VESTREL_BUILD_DIR/wine-template
#   vestrel_xvfb_start    starts Xvfb and exports DISPLAY, unless a display is already set;
#                         its screen is $VESTREL_XVFB_SCREEN (default 1024x768x24)
#   vestrel_wine_start    starts a persistent Wine server for the prefix, unless one runs
#   vestrel_wine_stop     ends what the two start functions started (safe to call twice)

vestrel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${VESTREL_BUILD_DIR:=$vestrel_root/build}"

# Always the project's own prefix: otherwise Wine silently creates and uses ~/.wine.
export WINEPREFIX=${VESTREL_WINEPREFIX:-$VESTREL_BUILD_DIR/wine}
export WINEARCH=win64
export WINEDEBUG=-all
# No prompts to install Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="

vestrel_xvfb_pid=
vestrel_wine_started=

# Every prefix starts as a copy of one template, made once with wineboot (which takes a dozen
# seconds of Wine's own programs): the prefixes of the other screens and densities cost a copy.
vestrel_wine_template=$VESTREL_BUILD_DIR/wine-template

# What the template is made from: the settings, the fonts copied into it and the Wine that makes
# it. A change of any makes it anew (importing changed settings into the old one would keep keys
# the settings no longer have).
vestrel_wine_template_inputs() {
  local settings=${VESTREL_WINE_SETTINGS:-$vestrel_root/tools/wine-settings.reg}
  {
    sha1sum <"$settings"
    ls -l --time-style=+%s /usr/share/wine/fonts/ 2>/dev/null
    # The installed Wine, by its programs' sizes and times (asking it for its version would cost
    # a start of its loader in every run).
    stat -L -c '%n %s %Y' "$(command -v wine)" "$(command -v wineboot)" 2>/dev/null
  } | sha1sum
}

# Makes the template when it is missing or its inputs changed; its stamp holds the checksum of
# the inputs it was made from.
vestrel_wine_template() {
  local settings=${VESTREL_WINE_SETTINGS:-$vestrel_root/tools/wine-settings.reg}
  local template=$vestrel_wine_template stamp=$vestrel_wine_template/.vestrel-ready wanted
  wanted=$(vestrel_wine_template_inputs)
  [[ -f $stamp && $(<"$stamp") == "$wanted" ]] && return 0
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    [[ -f $stamp && $(<"$stamp") == "$wanted" ]] && exit 0
    export WINEPREFIX=$template
    local log=$template.log
    echo "wine: creating the prefix template $template" >&2
    rm -rf "$template"
    # Output goes to a file: Wine's service processes keep the first program's output open.
    wineboot -i </dev/null >"$log" 2>&1
    # Debian's Wine does not find its own fonts.
    cp /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$template/drive_c/windows/Fonts/"
    wine regedit /S "Z:${settings//\//\\}" </dev/null >>"$log" 2>&1
    # The registry is on disk once the server has ended.
    wineserver -w
    echo "$wanted" >"$stamp"
  ) 9>"$template.lock"
}

# The prefix is ready when its stamp holds the template's stamp and the density it was given.
vestrel_wine_prefix() {
  vestrel_wine_template || return 1
  local stamp=$WINEPREFIX/.vestrel-ready wanted
  wanted=$(<"$vestrel_wine_template/.vestrel-ready")
  [[ -n ${VESTREL_WINE_DPI:-} ]] && wanted+=" dpi=$VESTREL_WINE_DPI"
  [[ -f $stamp && $(<"$stamp") == "$wanted" ]] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [[ -f $stamp && $(<"$stamp") == "$wanted" ]] && exit 0
    rm -rf "$WINEPREFIX"
    # Shares the template's blocks where the file system can (a copy on write); the template
    # does not change meanwhile.
    flock -s 8
    cp -a --reflink=auto "$vestrel_wine_template" "$WINEPREFIX"
    flock -u 8
    rm -f "$stamp"
    if [[ -n ${VESTREL_WINE_DPI:-} ]]; then
      # The screen's pixel density, read by every program the server starts.
      local key log=$WINEPREFIX.log
      : >"$log"
      # A server that ends as soon as its last program does (not three seconds later).
      wineserver -p0
      for key in 'HKCU\Control Panel\Desktop' \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        wine reg add "$key" /v LogPixels /t REG_DWORD /d "$VESTREL_WINE_DPI" /f \
          </dev/null >>"$log" 2>&1
      done
      wineserver -w
    fi
    echo "$wanted" >"$stamp"
  ) 9>"$WINEPREFIX.lock" 8>>"$vestrel_wine_template.lock"
}

vestrel_xvfb_start() {
  [[ -n ${DISPLAY:-} ]] && return 0
  local display_file
  display_file=$(mktemp)
  # Xvfb writes the number of the display it chose to fd 5 once it accepts connections.
  Xvfb -displayfd 5 -screen 0 "${VESTREL_XVFB_SCREEN:-1024x768x24}" -nolisten tcp \
    5>"$display_file" </dev/null \
    >/dev/null 2>&1 &
  vestrel_xvfb_pid=$!
  local tries=0
  until [[ -s $display_file ]]; do
    if ! kill -0 "$vestrel_xvfb_pid" 2>/dev/null || ((++tries > 200)); then
      echo "xvfb: the X server did not start" >&2
      rm -f "$display_file"
      return 1
    fi
    sleep 0.05
  done
  export DISPLAY=:$(<"$display_file")
  rm -f "$display_file"
  # A resource database, as a desktop session has: see the file.
  export XENVIRONMENT=$vestrel_root/tools/x-resources
}

vestrel_wine_start() {
  local status=0
  # Exit status 2: a server already runs for this prefix; it is left to whoever started it.
  wineserver -p </dev/null >/dev/null 2>&1 || status=$?
  if ((status == 2)); then return 0; fi
  if ((status != 0)); then
    echo "wine: the Wine server did not start ($status)" >&2
    return 1
  fi
  vestrel_wine_started=1
  # The first program of a server starts Wine's service processes, which inherit its output
  # and keep it open: start them here, on /dev/null, so that no reader of a later program's
  # output waits for them.
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
}

vestrel_wine_stop() {
  if [[ -n $vestrel_wine_started ]]; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    vestrel_wine_started=
  fi
  if [[ -n $vestrel_xvfb_pid ]]; then
    kill "$vestrel_xvfb_pid" 2>/dev/null || true
    wait "$vestrel_xvfb_pid" 2>/dev/null || true
    vestrel_xvfb_pid=
    unset DISPLAY
  fi
}
