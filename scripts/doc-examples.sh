#!/usr/bin/env bash
# Prints the shell examples of Markdown files that are meant to run as written: every block fenced
# as ```sh. A block that changes the machine (installs packages, builds the tree) is fenced as
# ```sh system and left out. Each block is preceded by a line "#@ FILE:LINE" naming where it starts.
# The examples test runs them; the man page's EXAMPLES are made from them.
# Usage: scripts/doc-examples.sh FILE.md...
set -euo pipefail

for file in "$@"; do
    awk -v file="$file" '
        inside && /^```/ { inside = 0; next }
        inside { print; next }
        /^```sh[ \t]*$/ { inside = 1; print "#@ " file ":" FNR }' "$file"
done
