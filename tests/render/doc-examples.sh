#!/usr/bin/env bash
# Runs the shell examples of the README and docs/renderer.md as written (scripts/doc-examples.sh
# picks them), with the built corvane-render on PATH, each document's in a fresh folder of
# generated files named as the examples name them, so that an example that no longer runs fails here.
# Usage: doc-examples.sh RENDERER SOURCE_DIR
set -uo pipefail
render=$1
source_dir=$2
status=0

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
PATH="$(cd "$(dirname "$render")" && pwd):$PATH"
export PATH

# The files the examples work on: the demo loop under the names they use, and a catalogue.
fixtures="$scratch/fixtures"
mkdir -p "$fixtures/album"
(
    set -e
    cd "$fixtures"
    corvane-render demo-loop mix.wav > /dev/null
    cp mix.wav master.wav
    corvane-render demo-loop album/side-a.flac > /dev/null
    corvane-render demo-loop album/side-b.wav > /dev/null
    corvane-render demo-loop bonus.flac > /dev/null
    corvane-render master.wav master-taped.wav --set drive=12 > /dev/null
    for song in 1 2 3 4 5; do
        cp mix.wav "song-$song.wav"
        printf 'song-%s.wav\tsong-%s-taped.flac\tdrive=%s\n' "$song" "$song" "$song" >> catalogue.tsv
    done
) || { echo "could not make the examples' files" >&2; exit 1; }

blocks=0
run_block() {
    blocks=$((blocks + 1))
    if ! output=$(cd "$folder" && timeout 300 bash -euo pipefail -c "$block" 2>&1); then
        echo "the example at $where fails:" >&2
        echo "$block" >&2
        echo "--- it printed:" >&2
        echo "$output" >&2
        status=1
    fi
}

for document in README.md docs/renderer.md; do
    folder="$scratch/$(basename "$document" .md)"
    cp -a "$fixtures" "$folder"
    examples=$(cd "$source_dir" && scripts/doc-examples.sh "$document") || exit 1

    # One block at a time, in the document's order: a block may use what an earlier one wrote.
    where="" block=""
    while IFS= read -r line; do
        if [[ $line == "#@ "* ]]; then
            [[ -z $where ]] || run_block
            where=${line#"#@ "} block=""
        else
            block+=$line$'\n'
        fi
    done <<< "$examples"
    [[ -z $where ]] || run_block
done

if [[ $blocks -lt 2 ]]; then
    echo "found $blocks examples to run in README.md and docs/renderer.md" >&2
    exit 1
fi

exit $status
