#!/bin/bash
# Started by WebKitWebDriver in place of norvane. $1 is the folder of this
# run, $2 the HOME: norvane runs in HOME, which is also its working folder,
# with its standard output and error kept in the run's "stdout" and "stderr",
# its process id in "pid" and, once it ends, its exit status in
# "exit-status". This script's own process id is in "wrapper-pid": it
# writes to the run's folder after norvane has ended, so the folder goes
# only once it has ended too. Each line NAME=VALUE of the run's
# "environment" file, when there is one, is exported to norvane. The
# remaining arguments are norvane's own. Job control gives norvane a process
# group of its own (the group's id is its process id), which also holds its
# web processes. A crash of norvane or of a web process leaves a core file:
# the limit goes as high as this process may raise it, and they inherit it.
set -m
ulimit -c unlimited 2>/dev/null || ulimit -c "$(ulimit -H -c)"
run_dir=$1
home=$2
shift 2
echo $$ >"$run_dir/wrapper-pid"
cd "$home" || exit 1
if [[ -f "$run_dir/environment" ]]; then
  while IFS= read -r line; do export "$line"; done <"$run_dir/environment"
fi
HOME="$home" "$NORVANE_BIN" "$@" >"$run_dir/stdout" 2>"$run_dir/stderr" &
echo $! >"$run_dir/pid"
wait $!
echo $? >"$run_dir/exit-status"
