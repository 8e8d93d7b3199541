#!/bin/bash
# Started by WebKitWebDriver in place of norvane. $1 is the launch's folder:
# norvane runs in its "home" folder, which is also HOME, with its standard
# output and error kept in "stdout" and "stderr", its process id in "pid" and,
# once it ends, its exit status in "exit-status". The remaining arguments are
# norvane's own. Job control gives norvane a process group of its own (the
# group's id is its process id), which also holds its web processes.
set -m
run_dir=$1
shift
cd "$run_dir/home" || exit 1
HOME="$run_dir/home" "$NORVANE_BIN" "$@" >"$run_dir/stdout" 2>"$run_dir/stderr" &
echo $! >"$run_dir/pid"
wait $!
echo $? >"$run_dir/exit-status"
