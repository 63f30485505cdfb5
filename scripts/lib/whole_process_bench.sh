# The whole-process part of scripts/bench (sourced; needs $top, $build, $pictures, $large, $preview,
# figure NAME for render_table's figures): `lumendrift apply` on the large picture, PNG in and
# PNG out, with 1 thread and with every core, each phase from --timings, wall time and peak
# memory from /usr/bin/time, its targets stated beside them and added to wholeProcessTargets
# for the closing summary; the codec table
# (file sizes against libpng's default output, TIFF, zlib against libdeflate); and ImageMagick's
# convert re-encoding the same PNG as a yardstick.

# Installs the packages of scripts/packages/bench/*.list that the machine lacks.
installBenchPackages() {
  local wanted=() missing=() pkg line list
  for list in "$top"/scripts/packages/bench/*.list; do
    while read -r line; do
      line=${line%%#*}
      for pkg in $line; do wanted+=("$pkg"); done
    done <"$list"
  done
  for pkg in "${wanted[@]}"; do
    [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)" = "install ok installed" ] || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "bench: installing ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq >/dev/null
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The targets of the whole process, set on a 15-core machine for the run at every core: the wall
# time at most 1.15 times the render alone (render_table's in-process render of the same picture
# and preset at as many threads), and no more memory than the 279 MiB the run took there when the
# speed work began, the write after the render (whole MiB, as it was measured: under 280).
wallOverRenderTarget=1.15
peakTargetMiB=279

# "h:mm:ss.ss" or "m:ss.ss" as seconds.
wallSeconds() { awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.2f", s }' <<<"$1"; }

# Runs apply with the given extra arguments; sets read render write wall cpu peakMiB.
timedApply() {
  local out="$pictures/applied.png" log="$pictures/time.log"
  rm -f "$out"
  if ! /usr/bin/time -v -o "$log" "$cli" apply "$large" "$out" --preset "Crayon Wide" --quiet --timings "$@" \
    2>"$pictures/timings.log" >/dev/null; then
    echo "lumendrift apply failed:"
    cat "$pictures/timings.log" "$log"
    exit 1
  fi
  read=- render=- write=-
  read -r read render write < <(sed -n 's/.*: read \([0-9.]*\) s, render \([0-9.]*\) s, write \([0-9.]*\) s$/\1 \2 \3/p' \
    "$pictures/timings.log") || true
  wall=$(wallSeconds "$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")")
  cpu=$(sed -n 's/^\s*Percent of CPU this job got: //p' "$log")
  local peakKiB
  peakKiB=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$log")
  peakMiB=$((peakKiB / 1024)).$((peakKiB % 1024 * 10 / 1024))
}

cores=$(nproc)
echo "Whole process: lumendrift apply on the 4000 x 3000 picture, PNG in and out, Crayon Wide"
echo "------------------------------------------------------------------------------------------------"
cli="$build/bin/lumendrift"
if [ ! -x "$cli" ]; then
  echo "(skipped: the command-line host was not built)"
else
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%-10s %8s %8s %8s %8s %8s %9s\n' "threads" "read s" "render s" "write s" "wall s" "CPU" "peak MiB"
  timedApply --threads 1
  oneWall=$wall
  printf '%-10s %8s %8s %8s %8s %8s %9s\n' 1 "$read" "$render" "$write" "$wall" "$cpu" "$peakMiB"
  bestWall=
  for ((run = 0; run < repeats; ++run)); do
    # As many threads as this process may use processors (the host's own count would take every
    # processor of the machine, whatever taskset left).
    timedApply --threads "$cores"
    if [ -z "$bestWall" ] || awk -v a="$wall" -v b="$bestWall" 'BEGIN { exit !(a < b) }'; then
      bestWall=$wall bestRead=$read bestRender=$render bestWrite=$write bestCpu=$cpu bestPeak=$peakMiB
    fi
  done
  printf '%-10s %8s %8s %8s %8s %8s %9s\n' "$cores (all)" "$bestRead" "$bestRender" "$bestWrite" "$bestWall" \
    "$bestCpu" "$bestPeak"
  # The render alone: render_table's render of the same picture and preset, run again here next
  # to these runs (on a shared machine the load of minutes ago says little), else its figure above.
  alone=
  if "$build/bench/render_table" --large "$large" --preview "$preview" --threads "$cores" --repeats "$repeats" \
    --measure-only --final-only "Crayon Wide" --save "$pictures/alone.tsv"; then
    alone=$(awk -F'\t' -v name="final $cores Crayon Wide" '$1 == name { print $2 }' "$pictures/alone.tsv")
  fi
  [ -n "$alone" ] || alone=$(figure "final $cores Crayon Wide")
  if [ -n "$alone" ]; then
    wholeProcessTargets+=("$(awk -v wall="$bestWall" -v alone="$alone" -v target="$wallOverRenderTarget" -v cores="$cores" 'BEGIN {
      printf "whole process, PNG -> PNG, %d threads: wall %.2f s / render alone %.2f s = %.2f (target <= %.2f): %s", \
        cores, wall, alone, wall / alone, target, (wall / alone <= target ? "met" : "not met") }')")
  else
    wholeProcessTargets+=("whole process: wall / render alone (target <= $wallOverRenderTarget): not measured (no render_table figure)")
  fi
  wholeProcessTargets+=("whole process, PNG -> PNG, $cores threads: peak memory $bestPeak MiB (target <= $peakTargetMiB MiB): $(
    [ "${bestPeak%.*}" -le "$peakTargetMiB" ] && echo met || echo "not met")")
  printf '%s\n' "${wholeProcessTargets[@]}"
  echo "(render alone: render_table's final render of the same picture and preset at as many threads,"
  echo "run right after these)"
  if [ "$bestRender" != - ]; then
    awk -v all="$bestWall" -v render="$bestRender" 'BEGIN { printf "(wall / this run'"'"'s own render phase = %.2f)\n", all / render }'
  fi
  awk -v one="$oneWall" -v all="$bestWall" -v cores="$cores" 'BEGIN {
    e = one / (cores * all)
    printf "efficiency t(1) / (%d x t(all)) = %.0f %% (earlier target at least 70 %%: %s)\n", cores, 100 * e, (e >= 0.7 ? "met" : "not met")
  }'
  pixels=$((4000 * 3000))
  # Input and output images (3 bytes a pixel each), the working buffers (17 bytes a pixel)
  # and 64 MiB.
  budgetMiB=$(((pixels * 3 + pixels * 3 + pixels * 17) / 1048576 + 64))
  echo "peak memory at all cores $bestPeak MiB; budget $budgetMiB MiB (input + output + 17 bytes/pixel + 64 MiB)"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo

  echo "Codecs: reading the result of that run and writing it at every option"
  echo "------------------------------------------------------------------------------------------------"
  if quietly cmake --build "$build" --target codec_table; then
    "$build/bench/codec_table" "$pictures/applied.png" --repeats "$repeats"
  else
    echo "(skipped: bench/codec_table was not built)"
  fi
  echo

  echo "Yardstick: ImageMagick's convert re-encoding the same PNG (read and write, its default level)"
  echo "------------------------------------------------------------------------------------------------"
  installBenchPackages
  # Debian's own program, whatever else on PATH is called convert.
  convert=/usr/bin/convert
  if [ -x "$convert" ]; then
    log="$pictures/convert.log"
    for limit in 1 "$cores"; do
      MAGICK_THREAD_LIMIT=$limit /usr/bin/time -v -o "$log" "$convert" "$pictures/applied.png" "$pictures/convert.png"
      printf 'convert, %2s threads: wall %s s, %s of one processor, %s bytes (lumendrift at its default: %s)\n' \
        "$limit" "$(wallSeconds "$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")")" \
        "$(sed -n 's/^\s*Percent of CPU this job got: //p' "$log")" "$(stat -c %s "$pictures/convert.png")" \
        "$(stat -c %s "$pictures/applied.png")"
    done
    rm -f "$pictures/convert.png"
  else
    echo "(skipped: ImageMagick's convert is not installed)"
  fi
fi
