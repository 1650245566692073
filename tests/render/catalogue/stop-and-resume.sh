#!/usr/bin/env bash
# A manifest run stopped by SIGTERM part of the way leaves whole outputs and no temporary files;
# run again with --skip-existing it renders the rest and leaves the finished ones alone, and every
# output is the bytes of a single render.
source "$(dirname "$0")/catalogue-fixture.sh"

# One file at a time, mostly at 16x, so that the stop comes with most of the jobs still to do.
defaults+=(--set oversample=16x)
write_manifest "$work/run"
render_singly "$work/single"

"$render" --manifest "$work/run/manifest.tsv" "${defaults[@]}" -j 1 > "$work/first.log" 2>&1 &
pid=$!

for ((tries = 0; tries < 600; ++tries)); do
    [[ -n "$(ls "$work/run/out")" ]] && break
    sleep 0.05
done

kill -TERM "$pid"
status=0
wait "$pid" || status=$?

if [[ $status -ne 143 ]]; then
    echo "the stopped run exited with $status, not 143:" >&2
    cat "$work/first.log" >&2
    exit 1
fi

finished=$(ls -A "$work/run/out")
if [[ $(wc -l <<< "$finished") -ge ${#catalogue_jobs[@]} ]]; then
    echo "every job had finished before the stop; the test proves nothing" >&2
    exit 1
fi

for name in $finished; do
    [[ $name != .* ]] || { echo "a temporary file was left: $name" >&2; exit 1; }
done

declare -A inode
for name in $finished; do
    inode[$name]=$(stat -c %i "$work/run/out/$name")
done

"$render" --manifest "$work/run/manifest.tsv" "${defaults[@]}" --skip-existing > "$work/second.log" 2>&1 \
    || { echo "the resumed run failed:" >&2; cat "$work/second.log" >&2; exit 1; }

expect_same_outputs "$work/run/out" "$work/single"

for name in $finished; do
    [[ $(stat -c %i "$work/run/out/$name") == "${inode[$name]}" ]] || { echo "$name was rendered again" >&2; exit 1; }
done

grep -q "skipped $(wc -l <<< "$finished") file" "$work/second.log" || { echo "the resumed run did not say what it skipped:" >&2; cat "$work/second.log" >&2; exit 1; }
