#!/usr/bin/env bash
# Each command's --help fits 80 columns and lists exactly the options the command takes (every
# option a page lists is one its command accepts, and every other page's option it refuses), the
# list of commands names every command the parser knows, and `help [COMMAND]` shows the same.
# Usage: help-pages.sh RENDERER SOURCE_DIR
set -uo pipefail
render=$1
source_dir=$2
status=0
fail() { echo "$*" >&2; status=1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

list=$("$render" --help) || fail "corvane-render --help failed"
words=$(awk '/^Commands/ { inside = 1; next } inside && /^  [a-z]/ { print $1 } inside && /^$/ { exit }' <<< "$list")

# The words CommandLine.cpp dispatches on, besides the render, which is the command when none is named.
for word in $(grep -oE 'arguments\[0\] == "[a-z-]+"' "$source_dir/tools/render/cli/CommandLine.cpp" | cut -d'"' -f2); do
    grep -qx -- "$word" <<< "$words" || fail "corvane-render --help does not list the command $word"
done

# The options a page lists: the names its option tables start with, two spaces in, up to the
# description (two spaces on).
options_on() {
    awk '/^  -/ { name = substr($0, 3); gap = index(name, "  "); print (gap ? substr(name, 1, gap - 1) : name) }' <<< "$1" \
        | grep -oE -- '(^| )--?[a-z][a-z-]*' | tr -d ' ' | sort -u
}

declare -A page
for word in $words; do
    page[$word]=$("$render" "$word" --help) || fail "corvane-render $word --help failed"
    grep -q "corvane-render $word\|^  corvane-render IN" <<< "${page[$word]}" || fail "$word --help is not $word's page"
done
whole=$("$render" --help-all) || fail "corvane-render --help-all failed"

# The help command shows the same pages, and refuses what is no command.
[[ $("$render" help) == "$list" ]] || fail "corvane-render help is not the list of commands"
for word in $words; do
    [[ $("$render" help "$word") == "${page[$word]}" ]] || fail "corvane-render help $word is not $word --help"
done
"$render" help nothing > /dev/null 2>&1
[[ $? -eq 2 ]] || fail "corvane-render help nothing does not fail as a usage error"
# Every option the help names anywhere, but those that every command takes.
every_option=$(grep -oE -- '(^|[ (])--?[a-z][a-z-]*' <<< "$whole" | grep -oE -- '--?[a-z][a-z-]*$' | sort -u \
               | grep -vxE -- '--help|--help-all|--version|-h')

for text in "$list" "$whole" "${page[@]}"; do
    long=$(awk 'length($0) > 80' <<< "$text")
    [[ -z "$long" ]] || fail "help lines over 80 columns:"$'\n'"$long"
done

for word in $words; do
    own=$(options_on "${page[$word]}")
    for option in $every_option; do
        message=$(timeout 20 "$render" "$word" "$option" 2>&1 > /dev/null)
        refused=false
        grep -qE "does not take|unknown option" <<< "$message" && refused=true
        listed=false
        grep -qx -- "$option" <<< "$own" && listed=true
        if $listed && $refused; then fail "$word --help lists $option, which $word refuses: $message"; fi
        if ! $listed && ! $refused; then fail "$word takes $option, which its --help does not list ($message)"; fi
    done
done

exit $status
