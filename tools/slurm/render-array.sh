#!/usr/bin/env bash
# A Slurm job array that renders an animation's frames with vorbelix-render, one range
# of frames per array task. Submit it with as many tasks as you want pieces:
#
#   sbatch --array=1-8 tools/slurm/render-array.sh zoom.toml 'frames/f%05d.png' [OPTION...]
#
# Task i of N (counted over the array's indexes, whatever they are) renders the i-th of N
# nearly equal ranges of the animation's frames, with --resume, so a task that is
# requeued or submitted again goes on where it stopped. Options after the two names go
# to vorbelix-render (--size 1920x1080, --threads N, ...). The program is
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
first_task=${SLURM_ARRAY_TASK_MIN:-$SLURM_ARRAY_TASK_ID}
tasks=${SLURM_ARRAY_TASK_COUNT:-1}
task=$((SLURM_ARRAY_TASK_ID - first_task))  # 0 .. tasks-1 for an array of consecutive indexes

# The animation's frame count, as vorbelix-render reads it.
frames=$("$render" --animation "$animation" --count-frames)
if [ "$task" -ge "$tasks" ] || [ "$task" -ge "$frames" ]; then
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
