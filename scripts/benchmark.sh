#!/usr/bin/env bash
# Builds and runs the benchmark with repetitions, prints its report and the table of medians and
# target ratios, and writes that table with the date and the machine to docs/benchmark.md. Calf
# Saturator, the peer, runs in the same process through lilv.
# Usage: scripts/benchmark.sh [repetitions]    (default 10; a few minutes)
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=${1:-10}

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-test.txt scripts/packages-benchmark.txt
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target CorvaneBenchmarks

table=$(mktemp)
trap 'rm -f "$table"' EXIT

# Interleaving the repetitions spreads a busy moment of the machine over every benchmark alike.
build/release/benchmarks/CorvaneBenchmarks \
    --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true \
    --table_out="$table"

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

echo
echo "Written to docs/benchmark.md"
