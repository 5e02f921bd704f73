#!/usr/bin/env bash
# The Wine prefix template and the prefixes copied from it follow the settings file: a key
# removed from the settings is gone from both, as on a machine that never had it. Wine's
# programs are stood in for by scripts that record what they are asked: bash wine_template_test.sh
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Stand-ins: wineboot makes an empty prefix, wine regedit adds a file's lines to the prefix's
# registry, wineserver does nothing.
mkdir "$work/bin"
cat >"$work/bin/wineboot" <<'STUB'
#!/usr/bin/env bash
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
: >"$WINEPREFIX/user.reg"
echo boot >>"$VESTREL_TEST_LOG"
STUB
cat >"$work/bin/wine" <<'STUB'
#!/usr/bin/env bash
case $1 in
  --version) echo wine-stand-in ;;
  regedit)
    path=${3#Z:}
    cat "${path//\\//}" >>"$WINEPREFIX/user.reg"
    ;;
  reg) echo "$*" >>"$WINEPREFIX/user.reg" ;;
esac
STUB
printf '#!/usr/bin/env bash\n' >"$work/bin/wineserver"
chmod +x "$work/bin/"*
export PATH=$work/bin:$PATH VESTREL_TEST_LOG=$work/log
: >"$VESTREL_TEST_LOG"

export VESTREL_BUILD_DIR=$work/build VESTREL_WINE_SETTINGS=$work/settings.reg
export VESTREL_WINEPREFIX=$work/build/wine
source "$(dirname "$0")/../../tools/wine-env.sh"

# check NAME CONDITION...: runs the condition, counting a failure.
check() {
  local name=$1
  shift
  if "$@"; then
    echo "ok: $name"
  else
    echo "FAILED: $name"
    failures=$((failures + 1))
  fi
}
has() { grep -qx "$2" "$1/user.reg"; }
lacks() { ! grep -qx "$2" "$1/user.reg"; }
boots() { [[ $(wc -l <"$VESTREL_TEST_LOG") -eq $1 ]]; }

printf '"Kept"="1"\n"Removed"="2"\n' >"$VESTREL_WINE_SETTINGS"
vestrel_wine_prefix
check "the template takes the settings" has "$vestrel_wine_template" '"Removed"="2"'
check "the prefix is a copy of it" has "$WINEPREFIX" '"Removed"="2"'

vestrel_wine_prefix
check "unchanged inputs: nothing made again" boots 1

printf '"Kept"="1"\n' >"$VESTREL_WINE_SETTINGS"
vestrel_wine_prefix
check "changed settings: the template made anew" boots 2
check "a removed key is gone from the template" lacks "$vestrel_wine_template" '"Removed"="2"'
check "the template keeps the other keys" has "$vestrel_wine_template" '"Kept"="1"'
check "and from the prefix copied again" lacks "$WINEPREFIX" '"Removed"="2"'

((failures == 0)) || { echo "$failures failed"; exit 1; }
