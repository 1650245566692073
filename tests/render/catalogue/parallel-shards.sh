#!/usr/bin/env bash
# GNU parallel as the catalogue guide runs it, with three workers on this machine (sshlogin ":"),
# one shard each: the outputs are the bytes one process writes for the whole manifest.
source "$(dirname "$0")/catalogue-fixture.sh"

write_manifest "$work/one"
write_manifest "$work/shards"

"$render" --manifest "$work/one/manifest.tsv" "${defaults[@]}" > "$work/one.log" 2>&1 \
    || { echo "the single process failed:" >&2; cat "$work/one.log" >&2; exit 1; }

echo "3/:" > "$work/workers"
HOME=$work parallel --will-cite --halt now,fail=1 --sshloginfile "$work/workers" \
    "$render" --manifest "$work/shards/manifest.tsv" "${defaults[@]}" -j 1 --shard {}/3 ::: 1 2 3 \
    > "$work/shards.log" 2>&1 || { echo "a shard failed:" >&2; cat "$work/shards.log" >&2; exit 1; }

expect_same_outputs "$work/shards/out" "$work/one/out"
