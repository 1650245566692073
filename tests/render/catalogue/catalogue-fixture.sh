# Sourced by the catalogue tests, with the program and the source tree as $1 and $2: a work folder
# ($work, removed on exit), a manifest of jobs on the demo clip with relative outputs, and checks
# that compare whole folders byte for byte.
set -euo pipefail

render=$1
loop=$2/demo/loop.flac
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-catalogue.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Output name, then the job's settings; tab-separated as in the manifest.
catalogue_jobs=(
    $'j01.wav\tdrive=6'
    $'j02.flac\tcolor=R\toversample=2x'
    $'j03.wav\ttexture=0\tmix=50'
    $'j04.aiff\tdrive=12\tcolor=S'
    $'j05.wav\tcolor=O\toversample=4x'
    $'j06.flac\tinput=-6\toutput=3'
    $'j07.wav\tdrive=3\ttexture=100'
    $'j08.wav\tdrive=9\toversample=2x\tcolor=N'
    $'j09.flac\tmix=0'
)

# What every run of the tests adds to the command line; some lines override it.
defaults=(--set drive=2)

# A manifest in FOLDER writing into FOLDER/out, with the clip as every input.
write_manifest()
{
    local folder=$1
    mkdir -p "$folder/out"
    {
        echo "# corvane-render catalogue: input, output, settings"
        for job in "${catalogue_jobs[@]}"; do
            printf '%s\tout/%s\n' "$loop" "$job"
        done
    } > "$folder/manifest.tsv"
}

output_names()
{
    for job in "${catalogue_jobs[@]}"; do
        echo "${job%%$'\t'*}"
    done
}

# Each job rendered alone, as "corvane-render IN OUT --set ...", into FOLDER.
render_singly()
{
    local folder=$1 job name setting
    mkdir -p "$folder"
    for job in "${catalogue_jobs[@]}"; do
        IFS=$'\t' read -r -a setting <<< "$job"
        name=${setting[0]}
        setting=("${setting[@]:1}")
        "$render" "$loop" "$folder/$name" "${defaults[@]}" "${setting[@]/#/--set=}" > /dev/null 2>&1 \
            || { echo "the single render of $name failed" >&2; exit 1; }
    done
}

# FOLDER holds exactly the outputs, nothing hidden or temporary beside them, each the same bytes
# as in EXPECTED.
expect_same_outputs()
{
    local folder=$1 expected=$2 name
    if [[ "$(ls -A "$folder")" != "$(output_names | sort)" ]]; then
        echo "$folder holds:" $(ls -A "$folder") "instead of:" $(output_names | sort) >&2
        exit 1
    fi
    for name in $(output_names); do
        cmp "$expected/$name" "$folder/$name" || { echo "$name differs from $expected/$name" >&2; exit 1; }
    done
}
