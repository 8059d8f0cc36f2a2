#!/usr/bin/env bash
# The bash completions (packaging/bash-completion/, or as installed) against the tools built with
# them: each script is sourced as bash-completion would, and the completion of a table of command
# lines compared with what it must offer.
#   bash_completion_test.sh COMPLETION_FILE... -- TOOL_PATH...
set -uo pipefail
while [[ $# -gt 0 && "$1" != "--" ]]; do
  # shellcheck source=/dev/null
  source "$1" || { echo "FAIL: $1 does not load"; exit 1; }
  shift
done
shift
for tool in "$@"; do PATH="$(dirname "$tool"):$PATH"; done
export PATH

failures=0
# complete LINE EXPECTED: the words offered for LINE, whose last word (possibly empty) is the one
# being completed, sorted and joined by spaces.
check() {
  local line="$1" expected="$2"
  read -r -a COMP_WORDS <<<"$line"
  [[ "$line" == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$line"
  COMP_POINT=${#line}
  local function_name
  function_name="$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')"
  COMPREPLY=()
  "$function_name" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
  local offered
  offered="$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')"
  if [[ "$offered" != "$expected" ]]; then
    echo "FAIL: '$line' offers '$offered', expected '$expected'"
    failures=$((failures + 1))
  fi
}

# Subcommands, options of the subcommand typed, an option's values from its set, nothing where a
# path goes (the shell's file names take over), and the option values stepped over.
check "ostrevane-scenery ba" "bake"
check "ostrevane-scenery e" "explain"
check "ostrevane-scenery bake --ma" "--maths"
check "ostrevane-scenery bake --maths " "portable system"
check "ostrevane-scenery bake --maths p" "portable"
check "ostrevane-scenery bake --out " ""
check "ostrevane-scenery bake --out somewhere --qu" "--quiet"
check "ostrevane-scenery diff --trust" "--trust-manifests"
check "ostrevane-scenery --vers" "--version"
check "ostrevane-dat sh" "show"
check "ostrevane-dat show --comp" "--compact"
check "make-demo-world --fu" "--full"
check "make-demo-world " ""
check "scenery-bake-determinism " ""
check "scenery-bake-determinism -" ""

[[ $failures -eq 0 ]] && echo "all completions as expected"
exit $((failures > 0))
