# Shared by the shell tests and the test command. Sourced, not run.

# wait_until SECONDS COMMAND [ARGUMENT...]: runs the command until it
# succeeds, or fails once SECONDS have passed without that.
wait_until() {
  local limit=$1 start
  shift
  start=$(date +%s%N)
  until "$@"; do
    [ $(($(date +%s%N) - start)) -lt $((limit * 1000000000)) ] || return 1
    sleep 0.05 # the polling interval: the condition has no event to wait on
  done
}
