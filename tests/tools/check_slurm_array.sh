#!/usr/bin/env bash
# tools/slurm/render-array.sh on a one-node Slurm cluster started here: munged with a key
# of its own, slurmctld and slurmd, every file of theirs in one temporary folder, ports
# of their own. Runs a 4-task array over a 40-frame animation, compares every frame with
# one sequential run, and stops the daemons it started (by their process ids).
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

# The animation, rendered once in a row and once as a 4-task array.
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
mkdir -p "$work/one" "$work/array"
(cd "$work" && "$render" --animation zoom.toml --size 96x72 --quiet -o one/f%03d.png)
(cd "$work" && VORBELIX_RENDER=$render sbatch --wait --quiet --array=1-4 --output="$work/task-%a.out" \
    "$repo/tools/slurm/render-array.sh" zoom.toml 'array/f%03d.png' --size 96x72) || {
    echo "the array job failed:"
    cat "$work"/task-*.out 2>/dev/null || true
    echo "0 passed, 1 failed"
    exit 1
}

if diff -r "$work/one" "$work/array" >/dev/null && [ "$(ls "$work/array" | wc -l)" = 40 ]; then
    echo "40 frames from 4 array tasks equal one run"
    echo "1 passed, 0 failed"
    exit 0
fi
echo "the array's frames differ from one run:"
diff -rq "$work/one" "$work/array" | head -n 5 || true
echo "0 passed, 1 failed"
exit 1
