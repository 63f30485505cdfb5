# Sourced by the scripts. `quietly COMMAND...` runs COMMAND with its output held back: nothing
# shows when it succeeds; when it fails, all it printed (a build's compiler errors, say) goes
# to stderr and quietly fails too.
quietly() {
  local output
  if ! output=$("$@" 2>&1); then
    printf '%s\n' "$output" >&2
    echo "failed: $*" >&2
    return 1
  fi
}
