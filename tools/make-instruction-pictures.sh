#!/usr/bin/env bash
# Makes the main window's three instruction pictures from screenshots of practice-report.exe
# under Wine and writes them to resources/ (8-bit RGB PNG, not interlaced, no metadata):
#
#   SShotPre1.png  272 x 25   the dialog's invitation line, its click-here link marked in red
#   SShotPre2.png  272 x 44   the details page's two lines, the first ending in the link to the
#                             technical information, marked in red
#   SShot.png      245 x 125  the top of the report contents window: its title and the start of
#                             the report text, both marked in red
#
# Needs the Windows build (build/mingw, made by ./build.sh run or ./build.sh test); builds the
# two programs it runs. Runs in its own Xvfb and Wine prefix (build/wine-pictures), so the result
# does not depend on the desktop or on other Wine programs. The output is committed; run this
# again only to change the pictures. Every step is deterministic: the same packages give the
# same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build

cmake --build "$build/mingw" -j2 --target practice-report wait_window
practice=$build/mingw/tools/practice-report/practice-report.exe
wait_window=$build/mingw/tests/e2e/wait_window.exe

export VESTREL_BUILD_DIR=$build VESTREL_WINEPREFIX=$build/wine-pictures
export VESTREL_XVFB_SCREEN=1024x768x24
unset DISPLAY
source tools/wine-env.sh

work=$(mktemp -d)
trap 'vestrel_wine_stop; rm -rf "$work"' EXIT
vestrel_wine_prefix
vestrel_xvfb_start
vestrel_wine_start

readonly red='#FF0000'
readonly link_blue='#0000FF' # practice-report's link colour

# shot VIEW TITLE: a screenshot of the screen showing practice-report's VIEW, in $work/VIEW.png.
shot() {
  local view=$1 title=$2
  wine "$practice" --view "$view" </dev/null >/dev/null 2>&1 &
  local pid=$!
  wine "$wait_window" --title "$title" --timeout-ms 30000 </dev/null >/dev/null 2>&1
  sleep 1 # let it paint
  import -window root "$work/$view.png"
  wine "$wait_window" --title "$title" --close --timeout-ms 10000 </dev/null >/dev/null 2>&1
  wait "$pid"
}

# bbox IMAGE REGION COLOUR...: the bounding box (WxH+X+Y, relative to the region) of the pixels of
# the colours inside REGION (WxH+X+Y) of IMAGE.
bbox() {
  local image=$1 region=$2
  shift 2
  local marks=()
  for colour in "$@"; do marks+=(-opaque "$colour"); done
  local box
  box=$(convert "$image" -crop "$region" +repage -alpha off -fill magenta "${marks[@]}" \
    -fill black +opaque magenta -fill white -opaque magenta -format '%@' info: 2>/dev/null)
  if [[ ! $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || ((BASH_REMATCH[1] == 0)); then
    echo "make-instruction-pictures: nothing of $* in $region of $image" >&2
    return 1
  fi
  echo "$box"
}

# The window's top-left corner on the black screen (the window sits at the screen's top-left
# under Wine without a window manager, but do not rely on it).
window_origin() {
  local box
  box=$(convert "$1" -bordercolor black -border 1 -format '%@' info:)
  [[ $box =~ \+([0-9]+)\+([0-9]+)$ ]]
  echo "$((BASH_REMATCH[1] - 1)) $((BASH_REMATCH[2] - 1))"
}

# underline IMAGE BOX [TOP]: a red line two pixels high across the box (WxH+X+Y, in the image's
# coordinates) and one pixel beyond each side, its top row TOP or, by default, one pixel clear
# of the box.
underline() {
  local image=$1 box=$2
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  local top=${3:-$((y + h + 1))}
  convert "$image" -fill "$red" -draw "rectangle $((x - 1)),$top $((x + w)),$((top + 1))" "$image"
}

# Adds OFFSET_X OFFSET_Y to the position of BOX.
shift_box() {
  [[ $1 =~ ^([0-9]+x[0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
  echo "${BASH_REMATCH[1]}+$((BASH_REMATCH[2] + $2))+$((BASH_REMATCH[3] + $3))"
}

# save IMAGE NAME WIDTH HEIGHT: checks the size and writes resources/NAME.png.
save() {
  local image=$1 name=$2 size
  size=$(identify -format '%wx%h' "$image")
  [[ $size == "$3x$4" ]] || { echo "make-instruction-pictures: $name is $size" >&2; return 1; }
  convert "$image" -strip -define png:exclude-chunk=all -define png:color-type=2 \
    -define png:bit-depth=8 -depth 8 -interlace none "resources/$name.png"
  echo "wrote resources/$name.png ($size)"
}

# A picture of lines of the error report dialog: the text's left edge 4 pixels in, its top
# TOP_MARGIN pixels down; the link in it underlined. BAND is the region (in the window) that
# holds the lines and nothing else.
dialog_lines() {
  local view=$1 name=$2 height=$3 top_margin=$4 band=$5
  shot "$view" practice-report.exe
  local image=$work/$view.png ox oy
  read -r ox oy < <(window_origin "$image")
  band=$(shift_box "$band" "$ox" "$oy")
  [[ $band =~ \+([0-9]+)\+([0-9]+)$ ]]
  local band_x=${BASH_REMATCH[1]} band_y=${BASH_REMATCH[2]}
  local text
  text=$(bbox "$image" "$band" black "$link_blue")
  [[ $text =~ \+([0-9]+)\+([0-9]+)$ ]]
  local left=$((band_x + BASH_REMATCH[1] - 4)) top=$((band_y + BASH_REMATCH[2] - top_margin))
  convert "$image" -crop "272x$height+$left+$top" +repage "$work/$name.png"
  underline "$work/$name.png" "$(bbox "$work/$name.png" "272x$height+0+0" "$link_blue")"
  save "$work/$name.png" "$name" 272 "$height"
}

# Bands in window coordinates, from the layout of practice-report's dialog (its lines of text at
# client y 152 and 176, below a 3-pixel frame and the caption).
dialog_lines invitation SShotPre1 25 5 "430x18+6+172"
dialog_lines details SShotPre2 44 5 "430x44+6+172"

# The contents window's top-left corner with the title and the first line of the report.
shot contents "Error Report Contents"
image=$work/contents.png
read -r ox oy < <(window_origin "$image")
convert "$image" -crop "245x125+$ox+$oy" +repage "$work/SShot.png"
# The caption's text (black when the window is inactive, white when active) right of the icon,
# and the report's first line inside the report panel's edge. The report's lines follow each
# other closely: the line goes under the first letter's baseline, as an underline does, so
# that it stays clear of the second line.
underline "$work/SShot.png" "$(shift_box "$(bbox "$work/SShot.png" 224x18+20+2 black white)" 20 2)"
first_line=$(shift_box "$(bbox "$work/SShot.png" 225x16+20+55 black)" 20 55)
[[ $first_line =~ x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
first_letter=$(bbox "$work/SShot.png" \
  "5x${BASH_REMATCH[1]}+${BASH_REMATCH[2]}+${BASH_REMATCH[3]}" black)
[[ $first_letter =~ ^[0-9]+x([0-9]+)\+[0-9]+\+([0-9]+)$ ]]
underline "$work/SShot.png" "$first_line" \
  "$((${first_line##*+} + BASH_REMATCH[2] + BASH_REMATCH[1]))"
save "$work/SShot.png" SShot 245 125
