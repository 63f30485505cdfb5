# Which processors scripts/bench pins a run of N threads to (sourced).

# The last N processors this shell may run on, one a physical core while there are enough (two
# threads of one core share its caches and units and would measure less than two cores), in
# taskset's list form ("13,14"); nothing when this shell may not use N of them.
benchCores() {
  local wanted=$1 part cpu siblings
  local allowed=() chosen=() seen=" "
  for part in $(sed -n 's/^Cpus_allowed_list:\s*//p' /proc/self/status | tr ',' ' '); do
    if [[ $part == *-* ]]; then
      for ((cpu = ${part%-*}; cpu <= ${part#*-}; ++cpu)); do allowed+=("$cpu"); done
    else
      allowed+=("$part")
    fi
  done
  [ ${#allowed[@]} -ge "$wanted" ] || return 0
  for ((i = ${#allowed[@]} - 1; i >= 0 && ${#chosen[@]} < wanted; --i)); do
    cpu=${allowed[i]}
    siblings=$(cat "/sys/devices/system/cpu/cpu$cpu/topology/thread_siblings_list" 2>/dev/null || echo "$cpu")
    [[ $seen == *" $siblings "* ]] && continue
    seen+="$siblings "
    chosen+=("$cpu")
  done
  # Too few physical cores: the remaining threads, again from the last.
  for ((i = ${#allowed[@]} - 1; i >= 0 && ${#chosen[@]} < wanted; --i)); do
    [[ " ${chosen[*]} " == *" ${allowed[i]} "* ]] || chosen+=("${allowed[i]}")
  done
  printf '%s\n' "${chosen[@]}" | sort -n | paste -sd,
}
