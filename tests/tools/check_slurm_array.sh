#!/usr/bin/env bash
# tools/slurm/render-array.sh on a one-node Slurm cluster started here: munged with a key
# of its own, slurmctld and slurmd, every file of theirs in one temporary folder, ports
# of their own. Submits arrays of several forms over a 40-frame animation: a range, with
# or without a step and a limit, must render every frame exactly once and equal to one
# sequential run; any other form must fail in every task with the script's message. Stops
# the daemons it started (by their process ids).
#
#   check_slurm_array.sh VORBELIX_RENDER_EXE REPO_DIR
#
# Needs root and Debian's slurm-wlm and munge, and a machine where the daemons can run;
# without them it says so and exits 77 (skipped).
set -euo pipefail
render=$1
repo=$2

if [ "$(id -u)" != 0 ]; then
    echo "skipped: a one-node Slurm cluster needs root"
    exit 77
fi
for tool in munged mungekey slurmctld slurmd sbatch sinfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (Debian's slurm-wlm and munge)"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
stop_daemons() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap stop_daemons EXIT

# munged: its own key, socket, pid and log.
mkdir -p "$work/munge"
chmod 700 "$work/munge"
mungekey --create --keyfile="$work/munge/munge.key" --bits=1024 >/dev/null 2>&1 ||
    dd if=/dev/urandom of="$work/munge/munge.key" bs=1 count=1024 status=none
chmod 400 "$work/munge/munge.key"
munged --foreground --force --key-file="$work/munge/munge.key" --socket="$work/munge/socket" \
    --pid-file="$work/munge/munged.pid" --log-file="$work/munge/munged.log" --seed-file="$work/munge/seed" \
    >"$work/munged.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done

# Ports from this run's process id, so that runs side by side do not meet.
port=$((20000 + ($$ % 10000) * 2))
node=$(hostname -s)
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<CONF
ClusterName=vorbelix-test
SlurmctldHost=$node
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool/%n
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
SchedulerType=sched/backfill
NodeName=$node CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
slurmctld -D -i >"$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D >"$work/slurmd.out" 2>&1 &
pids+=($!)
ready=0
for _ in $(seq 200); do
    if sinfo -h -N -o '%T' 2>/dev/null | grep -qE '^(idle|mixed|allocated)'; then ready=1; break; fi
    sleep 0.1
done
if [ "$ready" != 1 ]; then
    # A machine that cannot run the daemons (no hostname to resolve, no cgroups, a
    # sandbox) says nothing about the script: the test is skipped, with the reason.
    echo "skipped: the one-node cluster did not start on this machine:"
    tail -n 5 "$work/slurmctld.log" "$work/slurmd.log" "$work/slurmctld.out" "$work/slurmd.out" 2>/dev/null || true
    exit 77
fi

# The animation, and its frames rendered once in a row for the arrays to equal.
cp -R "$repo/data/palettes" "$work/palettes"
cat >"$work/zoom.toml" <<TOML
formula = "Mandelbrot"
frames = 40
palette = "palettes/rainbow.map"
[start]
p = -0.75
q = 0.1
zoom = 1.0
iter = 100
[end]
p = -0.743643887
q = 0.131825904
zoom = 5000.0
iter = 600
TOML
# (Frames at one depth under the folder: a frame names its palette relative to itself.)
mkdir -p "$work/one/frames"
(cd "$work" && "$render" --animation zoom.toml --size 64x48 --quiet -o one/frames/f%03d.png)

# The program behind a shim that notes, per array task, the frames it was given.
cat >"$work/render-noted" <<SHIM
#!/bin/sh
case " \$* " in *" --frames "*) echo "\$*" >>"\$FRAMES_NOTED/\$SLURM_ARRAY_TASK_ID" ;; esac
exec "$render" "\$@"
SHIM
chmod +x "$work/render-noted"

# Every index of an --array form, one a line (pieces A, A-B or A-B:S, a %N limit dropped).
indexes_of() {
    local piece from to by
    for piece in $(echo "${1%\%*}" | tr , ' '); do
        from=${piece%%[-:]*}
        to=$from by=1
        case $piece in *-*) to=${piece#*-} to=${to%:*} ;; esac
        case $piece in *:*) by=${piece#*:} ;; esac
        seq "$from" "$by" "$to"
    done | sort -n -u
}

# Each frame of the 40 and how many tasks were given it, "FRAME TIMES" a line.
frames_given() {
    local -
    set +o pipefail # no task given any frame is an answer too
    cat "$1"/noted/* 2>/dev/null | grep -o -- '--frames [0-9]*-[0-9]*' | cut -d' ' -f2 | tr - ' ' |
        while read -r from to; do seq "$from" "$to"; done | cat - <(seq 40) | sort -n | uniq -c |
        awk '{ print $2, $1 - 1 }'
}

# render: every task renders its share, every frame once, the array succeeds.
# refuse: every task fails with the message and renders nothing.
# fail: a list that passes for a stepped range (1-9:4); its task off the steps refuses,
#   so the array fails, and no frame is given twice.
cases=(
    "1-4               render"
    "1-16:4            render"
    "3-15:3%2          render"
    "5,6,7-9           render"
    "2,4,6,8           refuse"
    "1-3,10,20-30:5    refuse"
    "1,2,9-12:4        fail"
)
# All arrays at once, each waited for by its own sbatch.
waits=()
for case in "${cases[@]}"; do
    read -r form _ <<<"$case"
    dir=$work/case-$((${#waits[@]} + 1))
    mkdir -p "$dir/noted" "$dir/frames"
    echo 0 >"$dir/status"
    (cd "$work" && FRAMES_NOTED=$dir/noted VORBELIX_RENDER=$work/render-noted \
        sbatch --wait --parsable --array="$form" --output="$dir/task-%a.out" --error="$dir/task-%a.err" \
        "$repo/tools/slurm/render-array.sh" zoom.toml "$dir/frames/f%03d.png" --size 64x48 \
        >"$dir/job" 2>"$dir/sbatch.err" || echo $? >"$dir/status") &
    waits+=($!)
done
wait "${waits[@]}"

message="cannot tell its place in the array"
passed=0 failed=0
for i in "${!cases[@]}"; do
    read -r form want <<<"${cases[$i]}"
    dir=$work/case-$((i + 1))
    status=$(cat "$dir/status")
    # "INDEX STATE" for each task, from the controller's records.
    states=$(scontrol show job -o "$(cut -d';' -f1 "$dir/job")" 2>/dev/null |
        awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } print f["ArrayTaskId"], f["JobState"] }' || true)
    refused=$( (grep -l "$message" "$dir"/task-*.err 2>/dev/null || true) | sed 's/.*task-\([0-9]*\)\.err/\1/' | sort -n)
    faults=()
    case $want in
    render)
        [ "$status" = 0 ] || faults+=("the array ended with status $status")
        wrong=$(frames_given "$dir" | awk '$2 != 1 { printf "%s (%s) ", $1, $2 }')
        [ -z "$wrong" ] || faults+=("frames not given to exactly one task (and to how many): $wrong")
        diff -r "$work/one/frames" "$dir/frames" >/dev/null || faults+=("its frames differ from one run")
        ;;
    refuse)
        [ "$status" != 0 ] || faults+=("the array ended with status 0")
        [ "$refused" = "$(indexes_of "$form")" ] ||
            faults+=("of tasks $(indexes_of "$form" | paste -sd ' ') only [$(paste -sd ' ' <<<"$refused")] said they cannot tell their place")
        failed_tasks=$(awk '$2 == "FAILED" { print $1 }' <<<"$states" | sort -n)
        [ "$failed_tasks" = "$(indexes_of "$form")" ] || faults+=("of them only [$(paste -sd ' ' <<<"$failed_tasks")] failed")
        [ -z "$(ls "$dir/noted")" ] || faults+=("tasks $(ls "$dir/noted" | paste -sd ' ') rendered")
        ;;
    fail)
        [ "$status" != 0 ] || faults+=("the array ended with status 0")
        [ -n "$refused" ] || faults+=("no task said it cannot tell its place")
        twice=$(frames_given "$dir" | awk '$2 > 1 { printf "%s ", $1 }')
        [ -z "$twice" ] || faults+=("frames given to more than one task: $twice")
        ;;
    esac
    if [ ${#faults[@]} = 0 ]; then
        echo "--array=$form: $want, as it must"
        passed=$((passed + 1))
    else
        echo "--array=$form: $(printf '%s; ' "${faults[@]}")"
        head -n 3 "$dir"/task-*.err "$dir/sbatch.err" 2>/dev/null || true
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
