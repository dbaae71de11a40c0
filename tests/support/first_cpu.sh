#!/bin/sh
# Runs a test program pinned to the first CPU this process may use: a runner's CPU set need not hold CPU 0.
cpu=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | cut -d, -f1 | cut -d- -f1)
exec taskset -c "${cpu:-0}" "$@"
