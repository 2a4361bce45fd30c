#!/usr/bin/env bash
# A Slurm job array that renders an animation's frames with vorbelix-render, one range
# of frames per array task. Submit it with as many tasks as you want pieces:
#
#   sbatch --array=1-8 tools/slurm/render-array.sh zoom.toml 'frames/f%05d.png' [OPTION...]
#
# The indexes must be a range, with or without a step and a limit (1-8, 0-28:4, 1-64%8).
# Task i of the N indexes, in order, renders the i-th of N nearly equal ranges of the
# animation's frames, with --resume, so a task that is requeued or submitted again goes
# on where it stopped; an array of any other form fails (in every task, rendering
# nothing, but for a list that passes for a stepped range: see below). Options after the
# two names go to vorbelix-render (--size 1920x1080, --threads N, ...). The program is
# $VORBELIX_RENDER when set, otherwise vorbelix-render on the PATH. Every node must see
# the animation file, its palette and the output folder at the same paths.
#SBATCH --job-name=vorbelix-render
#SBATCH --output=vorbelix-render-%A_%a.out
#SBATCH --cpus-per-task=1
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: sbatch --array=1-N $0 ANIMATION OUT_PATTERN [OPTION...]" >&2
    exit 2
fi
animation=$1
pattern=$2
shift 2
render=${VORBELIX_RENDER:-vorbelix-render}

: "${SLURM_ARRAY_TASK_ID:?run this script with sbatch --array}"
id=$SLURM_ARRAY_TASK_ID
first=${SLURM_ARRAY_TASK_MIN-}
last=${SLURM_ARRAY_TASK_MAX-}
step=${SLURM_ARRAY_TASK_STEP:-1}
tasks=${SLURM_ARRAY_TASK_COUNT-}
refuse() {
    echo "render-array.sh: task $id cannot tell its place in the array: $1;" \
        "submit a range instead, such as --array=1-16 or --array=2-8:2 (a %N limit is fine)" >&2
    exit 2
}
for figure in "$id" "$first" "$last" "$step" "$tasks"; do
    [[ $figure =~ ^(0|[1-9][0-9]{0,8})$ ]] ||
        refuse "Slurm gave it no count, smallest, largest and step of the indexes"
done

# Every task of an array is told the same count, smallest, largest and first step written
# in --array, so a form these cannot pin down is refused by all tasks alike, never by some
# while the others render. The controller's list of the indexes is no way out: it drops a
# task MinJobAge after it ended, so a late task of a list would miss places the early ones
# had. A mixture can pass for a stepped range (1,2,9-12:4 is told as 1-9:4), but then an
# index of it is off the steps, and that task's refusal fails the array.
if [ $((last - first + 1)) = "$tasks" ]; then
    task=$((id - first))
elif [ "$step" -gt 1 ] && [ $(((last - first) % step)) = 0 ] &&
    [ $(((last - first) / step + 1)) = "$tasks" ]; then
    [ $(((id - first) % step)) = 0 ] ||
        refuse "index $id is off the steps of $first-$last:$step, so the indexes are a list that only looks like that range"
    task=$(((id - first) / step))
else
    refuse "Slurm tells each task only that there are $tasks indexes from $first to $last with a first step of $step, and those are no range"
fi
if [ "$task" -lt 0 ] || [ "$task" -ge "$tasks" ]; then
    refuse "index $id is outside $first-$last"
fi

# The animation's frame count, as vorbelix-render reads it.
frames=$("$render" --animation "$animation" --count-frames)
if [ "$task" -ge "$frames" ]; then
    exit 0  # more tasks than frames: nothing left for this one
fi
from=$((task * frames / tasks + 1))
to=$(((task + 1) * frames / tasks))
[ "$from" -le "$to" ] || exit 0

# Each task uses the processors Slurm gave it, unless the options say otherwise.
threads=(--threads "${SLURM_CPUS_PER_TASK:-1}")
for option in "$@"; do
    case $option in --threads | --threads=*) threads=() ;; esac
done
exec "$render" --animation "$animation" --frames "$from-$to" -o "$pattern" --resume --quiet "${threads[@]}" "$@"
