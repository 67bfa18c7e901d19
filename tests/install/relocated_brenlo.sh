#!/usr/bin/env bash
# brenlo does not need the build tree: a copy of the installed prefix in
# another place runs, and the dynamic loader reports that the library came
# from the copy (through the program's RUNPATH $ORIGIN/../lib), not from
# the build tree or the original prefix.
#
#   relocated_brenlo.sh PREFIX WORK
source "$(dirname "$0")/testlib.sh"

prefix=$1 work=$2
fresh_dir "$work"
cp -a "$prefix" "$work/moved"
expect_runs_from "$work/moved/lib" "$work/moved/bin/brenlo"
