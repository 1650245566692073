#!/usr/bin/env bash
# Renders a catalogue as a Slurm array job, one shard per array task, on storage every node sees:
#   sbatch --array=0-9 scripts/slurm-render.sh MANIFEST [corvane-render options...]
# The tasks must be numbered 0 to N-1 (the default below, or --array on sbatch's command line).
# Outputs already there are skipped, so a requeued task or a second submission resumes the work.
# CORVANE_RENDER names the program if it is not corvane-render on the PATH.
#SBATCH --job-name=corvane-render
#SBATCH --array=0-9
#SBATCH --cpus-per-task=4
#SBATCH --output=corvane-render-%A_%a.log
set -euo pipefail

if [[ $# -lt 1 || -z ${SLURM_ARRAY_TASK_ID:-} ]]; then
    echo "usage: sbatch [--array=0-N] $0 MANIFEST [corvane-render options...]" >&2
    exit 2
fi

manifest=$1
shift
exec "${CORVANE_RENDER:-corvane-render}" --manifest "$manifest" \
    --shard $((SLURM_ARRAY_TASK_ID + 1))/$SLURM_ARRAY_TASK_COUNT \
    -j "${SLURM_CPUS_PER_TASK:-1}" --skip-existing "$@"
