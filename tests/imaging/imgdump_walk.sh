#!/usr/bin/env bash
# Walks every peer image through the imgdump program and checks what it gives:
#   - a file with a reference decode dumps to exactly that decode (the variant the image loader
#     follows: .hdrcrc for PNG, .screen for GIF, .q236 for grayscale JPEG, else the plain dump),
#     except the few files listed below, which fail on purpose, and JPEG files whose data ends
#     early, whose rows past the end of the data are white (the reference makes them up);
#   - a GIF whose reference decode stopped early for another reason than an end code fails;
#   - a JPEG file that does not start FF D8 FF is not recognised;
#   - a bitmap file decodes exactly as ImageMagick's convert reads it, or fails where it refuses;
#   - any other file either decodes or fails with a message; nothing crashes.
#
# The files go through one imgdump process (its --list mode) per shard; a file that ends that
# process early (a crash) is run alone, and the walk goes on after it.
#
#   imgdump_walk.sh native|wine IMGDUMP PEERS_DIR WORK_DIR
set -uo pipefail

mode=$1 imgdump=$2 peers=$3 work=$4
if [[ ! -d $peers ]]; then
  echo "SKIPPED: peer test data not found at $peers"
  exit 0
fi
mkdir -p "$work"

declare -A expected_failure=(
  [gif/gdk-gts-no-eoi.gif]="no end code: the decoder needs one"
  [gif/wuffs-art-pixel-data-too-much-bad-lzw.gif]="a bad code after the last pixel"
  [gif/nsgif-afl-000341.gif]="ends before its trailer: the frame list is empty"
  [gif/nsgif-afl-000532.gif]="ends before its trailer: the frame list is empty"
  [gif/nsgif-afl-000595.gif]="ends before its trailer: the frame list is empty"
)
declare -A bmp_known_difference=(
  [bmp/pil-bmps-q-pal8os2v2.bmp]="OS/2 2.x palette entries are four bytes; convert reads three"
  [bmp/nsbmp-mantis-2446.bmp]="malformed run-length data: readers recover differently"
  [bmp/pil-bmps-b-badrle.bmp]="malformed run-length data: readers recover differently"
)

if [[ $mode == wine ]]; then
  source "$(dirname "$0")/../../tools/wine-env.sh"
  trap vestrel_wine_stop EXIT
  vestrel_wine_prefix && vestrel_xvfb_start && vestrel_wine_start || exit 1
  drive=Z:  # what makes a path of this system one that Windows programs under Wine open
  # Now and then a program started under Wine ends with status 1 and no output before it has
  # run (seen with files that decode every other time): such a run is tried once more, and said.
  run_imgdump() {
    wine "$imgdump" "$@" </dev/null 2>"$work/stderr"
    local rc=$?
    if ((rc == 1)) && [[ ! -s $work/stderr ]]; then
      echo "retried imgdump $*: status 1 without a message under Wine"
      wine "$imgdump" "$@" </dev/null 2>"$work/stderr"
      rc=$?
    fi
    return $rc
  }
else
  drive=
  run_imgdump() { "$imgdump" "$@" </dev/null 2>"$work/stderr"; }
fi

passed=0 failed=0
fail() {
  echo "FAIL $1: $2"
  failed=$((failed + 1))
}

# Whether dump equals reference down to some row and is white from that row to its end.
same_above_a_white_end() {
  local dump=$1 reference=$2 first width row_bytes row_start
  first=$(cmp "$dump" "$reference" 2>/dev/null | sed -E 's/.* byte ([0-9]+),.*/\1/')
  [[ $first =~ ^[0-9]+$ ]] || return 1
  [[ $(stat -c %s "$dump") == $(stat -c %s "$reference") ]] || return 1
  width=$(od -An -tu4 -N4 "$dump" | tr -d ' ')
  row_bytes=$((width * 3))
  ((first > 8 && row_bytes > 0)) || return 1
  row_start=$((8 + (first - 1 - 8) / row_bytes * row_bytes))
  [[ -z $(tail -c +$((row_start + 1)) "$dump" | tr -d '\377' | head -c 1) ]]
}

reference_for() {  # the reference dump the loader's output must equal, or nothing
  local name=${1#*/} variant
  for variant in hdrcrc screen q236; do
    if [[ -f $peers/refs/$name.$variant.bgr ]]; then
      echo "$peers/refs/$name.$variant.bgr"
      return
    fi
  done
  [[ -f $peers/refs/$name.bgr ]] && echo "$peers/refs/$name.bgr"
}

# Decodes inputs[i] to outputs[i], every i, through imgdump --list and writes an answer per file
# to answers ("STATUS<TAB>MESSAGE"): when the process ends before the last file, the file it
# stopped at is run alone (its status may then be a crash's), and the list goes on after it.
decode_files() {
  local from=0 count=${#inputs[@]} list=$work/list answered i status input message
  : >"$work/answers"
  while ((from < count)); do
    for ((i = from; i < count; i++)); do
      printf '%s\t%s\n' "$drive${inputs[i]}" "$drive${outputs[i]}"
    done >"$list"
    run_imgdump --list "$drive$list" >"$work/list-answers"
    answered=0
    while IFS=$'\t' read -r status input message; do
      [[ $status == [01] ]] || break
      printf '%s\t%s\n' "$status" "$message" >>"$work/answers"
      answered=$((answered + 1))
    done <"$work/list-answers"
    from=$((from + answered))
    ((from < count)) || break
    rm -f "${outputs[from]}"
    run_imgdump "$drive${inputs[from]}" "$drive${outputs[from]}"
    status=$?
    printf '%s\t%s\n' "$status" "$(head -c 200 "$work/stderr" | tr '\t\n\r' '   ')" >>"$work/answers"
    from=$((from + 1))
  done
}

# Walks the manifest's lines number shard, shard + shards, ... in a work folder of its own and
# writes its counts to its counts file; the shards run side by side.
walk_shard() {
  local shard=$1 shards=$2 line=0 i rc message
  work=$3
  mkdir -p "$work"
  rm -f "$work"/out-*.bgr
  local files=() statuses=() notes_of=() inputs=() outputs=()
  while IFS=$'\t' read -r file status size refs notes; do
    [[ $file == file ]] && continue
    line=$((line + 1))
    ((line % shards == shard)) || continue
    files+=("$file") statuses+=("$status") notes_of+=("$notes")
    inputs+=("$peers/$file") outputs+=("$work/out-$line.bgr")
  done <"$peers/refs/MANIFEST.tsv"
  decode_files

  i=0
  while IFS=$'\t' read -r rc message; do
    file=${files[i]} status=${statuses[i]} notes=${notes_of[i]}
    input=${inputs[i]} output=${outputs[i]}
    i=$((i + 1))
    if ((rc != 0 && rc != 1)); then
      fail "$file" "imgdump ended with status $rc (crash?): $message"
      continue
    fi
    if ((rc == 1)) && [[ -z $message ]]; then
      fail "$file" "failed without a message"
      continue
    fi
    if ((rc == 1)) && [[ -e $output ]]; then
      fail "$file" "failed but left its output"
      continue
    fi

    reference=
    must_fail=
    case $status in
      ok) reference=$(reference_for "$file") ;;
      partial)
        if [[ $notes == *"end code before the last pixel"* ]]; then
          reference=$(reference_for "$file")
        else
          must_fail=1
        fi
        ;;
      not-decoded)
        if [[ -z ${bmp_known_difference[$file]:-} ]]; then
          if convert "$input" -depth 8 bgr:"$work/convert.bgr" 2>/dev/null; then
            # The dump starts with the size; convert gives the pixels alone.
            { head -c 8 "$output" 2>/dev/null; cat "$work/convert.bgr"; } >"$work/expected.bgr"
            [[ -s $output ]] && reference=$work/expected.bgr || reference=$work/convert.bgr
          else
            must_fail=1
          fi
        fi
        ;;
    esac
    if [[ -n ${expected_failure[$file]:-} ]]; then
      reference= must_fail=1
    elif [[ $notes == *"not FF D8 FF"* ]]; then
      reference= must_fail=1
      expected_failure[$file]="not recognised: the file does not start FF D8 FF"
    fi

    if [[ -n $reference ]]; then
      if ((rc != 0)); then
        fail "$file" "failed: $message"
      elif cmp -s "$output" "$reference"; then
        passed=$((passed + 1))
      elif [[ $file == jpeg/* && $notes == *"remature end"* ]] &&
        same_above_a_white_end "$output" "$reference"; then
        passed=$((passed + 1))
      else
        fail "$file" "pixels differ from $(basename "$reference")"
      fi
    elif [[ -n $must_fail ]] && ((rc == 0)); then
      fail "$file" "decoded, but should fail (${expected_failure[$file]:-the reference decode stopped early})"
    else
      passed=$((passed + 1))
    fi
    rm -f "$output"
  done <"$work/answers"
  ((i == ${#files[@]})) || fail "shard $shard" "$i answers for ${#files[@]} files"
  echo "$passed $failed" >"$work/counts"
}

shards=2 shard_pids=()
for ((shard = 0; shard < shards; shard++)); do
  rm -f "$work/shard$shard/counts"
  walk_shard "$shard" "$shards" "$work/shard$shard" &
  shard_pids+=($!)
done
wait "${shard_pids[@]}"  # only these: under Wine the display runs in the background too
total_passed=0 total_failed=0
for ((shard = 0; shard < shards; shard++)); do
  if ! read -r shard_passed shard_failed <"$work/shard$shard/counts"; then
    echo "FAIL shard $shard did not finish"
    shard_passed=0 shard_failed=1
  fi
  total_passed=$((total_passed + shard_passed)) total_failed=$((total_failed + shard_failed))
done
echo "imgdump walk ($mode): $total_passed passed, $total_failed failed"
((total_failed == 0))
