#!/usr/bin/env bash
# Times the condensing of two builds against each other, to about half a per cent even on a
# shared machine: condense_ab.cc runs both builds in one process, in alternating passes over the
# same slices, and prints, as the last line,
#
#   a_ns=A b_ns=B ratio=R
#
# where A and B are each build's lowest time per slice and R is the median over the rounds of
# the round's B / A (below 1: the new build is faster). Runs of a benchmark one after the other
# (or at the same time on other processors) meet the machine's slow spells, and its memory
# shared with other machines, one at a time; here both builds meet them alike.
#
# Usage: benchmarks/condense_ab.sh OLD [NEW] [options]
#   OLD, NEW       git revisions; without NEW, the work tree as it stands
#   --listing L    whose slices to take (the synthetic listing of compare.sh)
#   --slices N     how many of them (30000: they stay in the caches)
#   --rounds K     passes of each build (200)
#   --cpu C        hold the run to processor C (taskset -c C)
# Both builds are compiled from their own sources, as the Release build compiles them, with
# ${CXX:-g++}; their CondenseDescription(field, console, extent) returns what it leaves.
set -euo pipefail
usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
[ $# -ge 1 ] || usage
cd "$(dirname "$0")/.."
. benchmarks/listings.sh
old=$1
shift
new=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  new=$1
  shift
fi
listing="" slices=30000 rounds=200 cpu=""
while [ $# -gt 0 ]; do
  case $1 in
    --listing) listing=$(realpath "$2"); shift 2 ;;
    --slices) slices=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    *) usage ;;
  esac
done
cxx=${CXX:-g++}
flags=(-std=c++20 -O3 -DNDEBUG -flto=auto -fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -n "$listing" ] || listing=$(synthetic_listing 1000000 1)

# The sources of one side, with the test library's headers the pass includes: a revision's,
# taken out of git, or the work tree's.
sources() {
  local revision=$1 into=$2
  mkdir -p "$into"
  if [ -n "$revision" ]; then
    git archive "$revision" src testing | tar -x -C "$into"
  else
    cp -r src testing "$into/"
  fi
}
objects=()
# compile SIDE SOURCE NAME: SOURCE into the object NAME of SIDE, with that side's namespace and
# its pass renamed, so that both sides link into one program.
compile() {
  local side=$1 source=$2 object=$work/$1-$3.o
  "$cxx" "${flags[@]}" -I"$work/$side/src" -I"$work/$side" -Dbrevor=brevor_ab_$side \
    -DBREVOR_AB_PASS=brevor_ab_pass_$side -c "$source" -o "$object"
  objects+=("$object")
}
for side in a b; do
  revision=$old
  [ $side = a ] || revision=$new
  sources "$revision" "$work/$side"
  for file in $(cd "$work/$side" && find src/condense src/text/field -name '*.cc' | sort); do
    compile $side "$work/$side/$file" "$(echo "$file" | tr / _)"
  done
  compile $side benchmarks/condense_ab_pass.cc pass
done
"$cxx" "${flags[@]}" benchmarks/condense_ab.cc "${objects[@]}" -o "$work/condense_ab"

pin=()
[ -z "$cpu" ] || pin=(taskset -c "$cpu")
echo "a: ${old}; b: ${new:-the work tree}; listing: $listing"
"${pin[@]}" "$work/condense_ab" "$listing" "$slices" "$rounds"
