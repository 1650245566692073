#!/usr/bin/env bash
# Builds and runs the benchmark with repetitions, prints its report and the table of medians and
# target ratios, and writes that table with the date and the machine to docs/benchmark.md. Calf
# Saturator, the peer, runs in the same process through lilv.
# Then times corvane-render itself: one render with its summary against loudgain and sox on the
# same file, on one core (CORE, default the last) and, for the render, also on two (CORE2 and CORE,
# CORE2 default the one before), where it measures on a second thread; interleaved; batch
# throughput at -j 1, 2, 4, 8 (on the first N of BATCH_CORES, default 0 to 7); and the peak memory
# of a 1-hour render, of a short Ogg Vorbis with a 60 MB comment and of a short MP3 with a 60 MB
# ID3v2 tag among its frames.
# Usage: scripts/benchmark.sh [repetitions]    (default 10; a few minutes)
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=${1:-10}

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-test.txt scripts/packages-benchmark.txt
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target CorvaneBenchmarks corvane-render

table=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$table" "$work"' EXIT

# Interleaving the repetitions spreads a busy moment of the machine over every benchmark alike.
build/release/benchmarks/CorvaneBenchmarks \
    --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true \
    --table_out="$table"

render=build/release/bin/corvane-render
core=${CORE:-$(( $(nproc) - 1 ))}
core2=${CORE2:-$(( core - 1 ))}
settings=(--set drive="6 dB" --set color=R --set oversample=2x --force)

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
seconds() { /usr/bin/time -f %e -o "$work/time" "$@" > /dev/null 2>&1; cat "$work/time"; }

# 5 minutes of stereo 48 kHz 24-bit pink noise, the file the goals are stated on.
sox -n -r 48000 -c 2 -b 24 "$work/in.wav" synth 300 pinknoise pinknoise tremolo 0.3 60 vol 0.5

for _ in $(seq "$repetitions"); do
    seconds taskset -c "$core" "$render" "$work/in.wav" "$work/out.wav" "${settings[@]}" >> "$work/render"
    seconds taskset -c "$core2,$core" "$render" "$work/in.wav" "$work/out.wav" "${settings[@]}" >> "$work/render2"
    seconds taskset -c "$core" loudgain -q "$work/in.wav" >> "$work/loudgain"
    seconds taskset -c "$core" sox "$work/in.wav" "$work/copy.wav" >> "$work/sox"
done

render_s=$(median < "$work/render")
render2_s=$(median < "$work/render2")
loudgain_s=$(median < "$work/loudgain")
sox_s=$(median < "$work/sox")
# How busy the machine was: the spread of the renders.
render_spread=$(sort -g "$work/render" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f to %.2f s", lo, hi }')

# Batch throughput: 16 one-minute files at -j 1, 2, 4, 8 (on as many cores of the list).
read -r -a batch_cores <<< "${BATCH_CORES:-0 1 2 3 4 5 6 7}"
mkdir -p "$work/batch" "$work/batch-out"
sox "$work/in.wav" "$work/minute.wav" trim 0 60

for i in $(seq 16); do
    cp "$work/minute.wav" "$work/batch/$i.wav"
done

batch_rows=""
for jobs in 1 2 4 8; do
    s=$(seconds taskset -c "$(IFS=,; echo "${batch_cores[*]:0:jobs}")" "$render" "$work/batch" --out-dir "$work/batch-out" -j "$jobs" "${settings[@]}")
    [ "$jobs" = 1 ] && one_job_s=$s
    batch_rows+="| $jobs | $(awk -v s="$s" 'BEGIN { printf "%.1f", 16 * 60 / s }')x | $(awk -v s="$s" -v one="$one_job_s" -v j="$jobs" 'BEGIN { printf "%.2f", one / s / j }') |"$'\n'
done

# Peak memory of one job: a 1-hour render.
sox "$work/in.wav" "$work/hour.wav" repeat 11
/usr/bin/time -v -o "$work/memory" taskset -c "$core" "$render" "$work/hour.wav" "$work/hour-out.wav" "${settings[@]}" > /dev/null 2>&1
hour_mb=$(awk -F': ' '/Maximum resident/ { printf "%.1f", $2 / 1024 }' "$work/memory")
rm -f "$work"/hour*.wav

# Peak memory of a file that is mostly tags: 5 seconds of Ogg Vorbis with a 60 MB comment.
sox -n -r 48000 -c 2 -b 16 "$work/short.wav" synth 5 pinknoise vol 0.5
oggenc --quiet -o "$work/short.ogg" "$work/short.wav"
python3 -c "print('COMMENT=' + 'x' * 60_000_000)" > "$work/tags"
vorbiscomment -w -c "$work/tags" "$work/short.ogg" "$work/comment.ogg"
/usr/bin/time -v -o "$work/memory" "$render" "$work/comment.ogg" "$work/comment-out.wav" --force > /dev/null 2>&1
comment_mb=$(awk -F': ' '/Maximum resident/ { printf "%.1f", $2 / 1024 }' "$work/memory")

# And of the same 5 seconds as MP3 with a 60 MB ID3v2 tag between two frames, which libmpg123
# would read whole unless told to skip it.
lame --quiet "$work/short.wav" "$work/short.mp3"
python3 - "$work/short.mp3" "$work/tagged.mp3" <<'EOF'
import sys
frames = open(sys.argv[1], "rb").read()
middle = frames.index(b"\xff\xfb", len(frames) // 2)
size = 60_000_000
tag = b"ID3\x03\x00\x00" + bytes((size >> shift) & 0x7F for shift in (21, 14, 7, 0)) + bytes(size)
open(sys.argv[2], "wb").write(frames[:middle] + tag + frames[middle:])
EOF
/usr/bin/time -v -o "$work/memory" "$render" "$work/tagged.mp3" "$work/tagged-out.wav" --force > /dev/null 2>&1
tag_mb=$(awk -F': ' '/Maximum resident/ { printf "%.1f", $2 / 1024 }' "$work/memory")
rm -f "$work"/short* "$work"/comment* "$work"/tagged* "$work/tags"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
met() { awk -v v="$1" -v goal="$2" 'BEGIN { print (v <= goal ? "yes" : "no") }'; }
render_loudgain=$(ratio "$render_s" "$loudgain_s")
render_sox=$(ratio "$render_s" "$sox_s")
render2_loudgain=$(ratio "$render2_s" "$loudgain_s")
render2_sox=$(ratio "$render2_s" "$sox_s")

{
    echo
    echo "## The renderer"
    echo
    echo "5 minutes of stereo 48 kHz 24-bit pink noise, drive 6 dB, colour R, 2x, on core $core (\`taskset\`),"
    echo "and the render also on cores $core2 and $core, where it measures on a second thread; the programs"
    echo "interleaved, medians of $repetitions (one-core renders took $render_spread)."
    echo
    echo "| Program | Time |"
    echo "|---|---:|"
    echo "| \`corvane-render IN OUT\` with its summary | $render_s s |"
    echo "| the same on two cores | $render2_s s |"
    echo "| \`loudgain -q IN\` | $loudgain_s s |"
    echo "| \`sox IN OUT\` | $sox_s s |"
    echo
    echo "| Target | Measured | Goal | Met |"
    echo "|---|---:|---:|---|"
    echo "| render / loudgain | ${render_loudgain}x | at most 0.60x | $(met "$render_loudgain" 0.6) |"
    echo "| render / sox | ${render_sox}x | at most 6.00x | $(met "$render_sox" 6) |"
    echo "| render on two cores / loudgain | ${render2_loudgain}x | at most 0.60x | $(met "$render2_loudgain" 0.6) |"
    echo "| render on two cores / sox | ${render2_sox}x | at most 6.00x | $(met "$render2_sox" 6) |"
    echo
    echo "Batch of 16 one-minute files on the first N of cores ${batch_cores[*]} (realtime factor; scaling = throughput / (N x that of -j 1), goal at least 0.80):"
    echo
    echo "| -j | Realtime | Scaling |"
    echo "|---:|---:|---:|"
    printf "%s" "$batch_rows"
    echo
    echo "Peak memory of a 1-hour render (\`/usr/bin/time -v\`, maximum resident): $hour_mb MB (goal: at most 64 MB)."
    echo "Peak memory of a 5-second Ogg Vorbis with a 60 MB comment: $comment_mb MB (goal: at most 64 MB; met: $(met "$comment_mb" 64))."
    echo "Peak memory of a 5-second MP3 with a 60 MB ID3v2 tag between its frames: $tag_mb MB (goal: at most 64 MB; met: $(met "$tag_mb" 64))."
} >> "$table"

model=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
cores=$(lscpu -p=core | grep -v '^#' | sort -u | wc -l)

mkdir -p docs
# scripts/benchmark-sweep.sh keeps its own section at the end.
sweep_section=$(sed -n '/^## Sweep$/,$p' docs/benchmark.md 2>/dev/null || true)
{
    echo "# Benchmark"
    echo
    echo "Measured on $(date -u +%Y-%m-%d) on $model, $cores cores, by \`scripts/benchmark.sh\`"
    echo "(medians of $repetitions repetitions; $(c++ --version | head -n 1), Release build)."
    echo
    cat "$table"
    [[ -z "$sweep_section" ]] || printf '\n%s\n' "$sweep_section"
} > docs/benchmark.md

# The README and docs/renderer.md quote the figures just written.
scripts/benchmark-figures.sh

echo
echo "Written to docs/benchmark.md"
