#!/bin/bash
# The array job on a real Slurm: a one-node cluster on this machine (munged, slurmctld and
# slurmd started here, as root, with their configuration, state and logs in a temporary
# directory), the array script submitted with 3 tasks over synthesized sessions, and the result
# compared byte for byte with one ob_cmd run over the same sessions; then one task each on a full
# and on a read-only output directory (small file systems mounted here), which must end FAILED.
# Stops only the daemons it started and unmounts what it mounted, also when it fails, and ends
# within about ten minutes whatever happens.
#
#   bash cluster/slurm/cluster-test.sh [build directory]     (make cluster-test)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
ob_cmd=$build/ob_cmd
ob_synth=$build/tools/ob_synth
tasks=3
job_seconds=300       # longest wait for the array job
stop_seconds=20       # longest wait for a daemon to stop

unset OB_SHARD_INDEX OB_SHARD_COUNT   # the one run is unsharded; the tasks get theirs from the array
say() { printf 'cluster-test: %s\n' "$*"; }
fail() { say "FAILED: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "the daemons run as root here; run as root"
[ -x "$ob_cmd" ] && [ -x "$ob_synth" ] || fail "build ob_cmd and ob_synth first (make cluster-test does)"

# Debian packages of the scheduler and its authentication, when missing.
if ! command -v slurmctld >/dev/null || ! command -v slurmd >/dev/null || ! command -v sbatch >/dev/null ||
    ! command -v munged >/dev/null; then
    say "installing slurm-wlm and munge"
    export DEBIAN_FRONTEND=noninteractive
    timeout 600 apt-get update -qq
    timeout 600 apt-get install -y -qq slurm-wlm munge >/dev/null
fi
# munged needs the key the munge package makes; make it if the package did not.
if [ ! -s /etc/munge/munge.key ]; then
    say "creating /etc/munge/munge.key"
    mkdir -p /etc/munge
    mungekey --create --keyfile=/etc/munge/munge.key
fi

work=$(mktemp -d /tmp/ob-cluster-test.XXXXXX)
chmod 755 "$work"
started=()    # "pid name" of every daemon this script started
mounted=()    # every file system this script mounted

stop_daemons() {
    local status=$?
    trap - EXIT INT TERM
    if [ -n "${SLURM_CONF:-}" ] && [ -n "${job:-}" ]; then
        timeout 10 scancel ${job//,/ } >/dev/null 2>&1 || true
        for _ in $(seq 1 "$stop_seconds"); do
            [ -z "$(timeout 10 squeue -h -j "$job" 2>/dev/null)" ] && break
            sleep 1
        done
    fi
    # Last started, first stopped: slurmd, slurmctld, munged.
    local i pid name
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        pid=${started[$i]%% *}
        name=${started[$i]#* }
        kill -TERM "$pid" 2>/dev/null || continue
        for _ in $(seq 1 $((stop_seconds * 10))); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            say "$name ($pid) did not stop; killing it"
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    local m
    for m in "${mounted[@]}"; do
        umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || say "could not unmount $m"
    done
    if [ "$status" -ne 0 ] && [ -d "$work/log" ]; then
        for log in "$work"/log/*; do
            [ -f "$log" ] || continue
            say "---- $log (last lines)"
            tail -n 25 "$log" || true
        done
    fi
    rm -rf "$work"
    exit "$status"
}
trap stop_daemons EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Two free ports above the usual Slurm ones, so a Slurm of the machine's own is left alone.
free_port() {
    local port
    for port in $(seq "$1" $(($1 + 200))); do
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return
        fi
    done
    fail "no free port from $1"
}
ctld_port=$(free_port $((16817 + RANDOM % 2000)))
slurmd_port=$(free_port $((ctld_port + 1)))

node=$(hostname -s)
mkdir -p "$work/state" "$work/spool" "$work/log" "$work/munge" "$work/run"
chmod 700 "$work/munge"
cat >"$work/slurm.conf" <<EOF
ClusterName=obtest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/run/slurmctld.pid
SlurmdPidFile=$work/run/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SlurmdTimeout=60
MinJobAge=600
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=obtest Nodes=$node Default=YES MaxTime=30 State=UP
EOF
export SLURM_CONF=$work/slurm.conf

start() {   # name, then the command; the daemon stays in the foreground as our child
    local name=$1
    shift
    "$@" >"$work/log/$name.console" 2>&1 &
    started+=("$! $name")
    say "started $name ($!)"
}
start munged munged --foreground --force --socket="$work/munge/munge.socket" \
    --key-file=/etc/munge/munge.key --pid-file="$work/run/munged.pid" \
    --log-file="$work/log/munged.log" --seed-file="$work/munge/munged.seed"
for _ in $(seq 1 50); do [ -S "$work/munge/munge.socket" ] && break; sleep 0.1; done
[ -S "$work/munge/munge.socket" ] || fail "munged did not start"
start slurmctld slurmctld -D -i -f "$SLURM_CONF"
start slurmd slurmd -D -f "$SLURM_CONF" -N "$node"

# The node is up when the controller has heard from slurmd.
up=0
for _ in $(seq 1 60); do
    state=$(timeout 10 sinfo -h -n "$node" -o %t 2>/dev/null || true)
    case "$state" in idle*|mix*|alloc*) up=1; break ;; esac
    sleep 1
done
[ "$up" -eq 1 ] || fail "the node did not come up (state: ${state:-none})"
say "one-node cluster up on ports $ctld_port/$slurmd_port"

# Seven sessions; s1, s2 and s3 all have audio in the hours 13 and 14, s4 is triggered, s5
# has a gap, s6 goes on in continuation files.
sessions=$work/sessions
synth() { "$ob_synth" -o "$sessions" "$@" >/dev/null; }
synth -name s1 -start 2026-03-05T13:50:00 -dur 15m -pink 40
synth -name s2 -start 2026-03-05T13:55:00 -dur 8m -pink 50
synth -name s3 -start 2026-03-05T14:01:00 -dur 3m -sine 1000 60
synth -name s4 -start 2026-03-05T14:58:00 -dur 4m -pink 45 -trigger 14:59:30 40 -pre 3
synth -name s5 -start 2026-03-05T12:57:00 -dur 6m -pink 45 -gap 12:59:30 45
synth -name s6 -start 2026-03-05T13:59:00 -dur 3m -pink 42 -split 50
synth -name s7 -start 2026-03-05T15:20:00 -dur 5m -white 38
options=(-s "$sessions" -i 1 -csv -leq 10 -oct 1 A F)

"$ob_cmd" "${options[@]}" -d "$work/one" >"$work/log/one-run.out"

wait_for_job() {   # job ID, what it is
    local waited=0
    while [ -n "$(timeout 10 squeue -h -j "$1" 2>/dev/null)" ]; do
        [ "$waited" -lt "$job_seconds" ] || fail "$2 did not finish within $job_seconds s"
        sleep 2
        waited=$((waited + 2))
    done
}

# The array job: 3 tasks into one shared output directory, each task on one CPU so that they
# run side by side.
chmod 755 "$work/log"
job=$(cd "$work" && timeout 30 sbatch --parsable --array=0-$((tasks - 1)) --cpus-per-task=1 \
    --output="$work/log/task-%A_%a.out" --export=ALL,OB_CMD="$ob_cmd" \
    "$here/ob_array.sbatch" "${options[@]}" -d "$work/shards")
job=${job%%;*}
say "submitted array job $job with $tasks tasks"
wait_for_job "$job" "the array job"

states=$(timeout 10 scontrol -o show job "$job" | grep -o 'JobState=[A-Z_]*' | sort | uniq -c || true)
say "task states: $(echo $states)"
[ "$(timeout 10 scontrol -o show job "$job" | grep -c 'JobState=COMPLETED')" -eq "$tasks" ] ||
    fail "not every task completed"
for k in $(seq 0 $((tasks - 1))); do
    grep -q "^Shard $k of $tasks takes " "$work/log/task-${job}_$k.out" || fail "task $k did not run its shard"
done
# A rerun of one task of the array keeps the array's shard numbers.
rerun=$(cd "$work" && timeout 30 sbatch --parsable --array=1 --cpus-per-task=1 \
    --output="$work/log/rerun-%A_%a.out" --export=ALL,OB_CMD="$ob_cmd",OB_SHARD_COUNT=$tasks \
    "$here/ob_array.sbatch" "${options[@]}" -d "$work/rerun")
job="$job,${rerun%%;*}"
wait_for_job "${rerun%%;*}" "the rerun"
grep -q "^Shard 1 of $tasks takes " "$work/log/rerun-${rerun%%;*}_1.out" || fail "the rerun did not run shard 1 of $tasks"

if ! diff -r "$work/one" "$work/shards" >"$work/log/diff.out"; then
    head -n 20 "$work/log/diff.out"
    fail "the array job's results differ from one run's"
fi
files=$(find "$work/one" -type f | wc -l)

# A task whose results cannot be written must not end COMPLETED: one on a file system that is
# full, one on a file system mounted read-only (as root, so permissions would not stop it).
mkdir -p "$work/full" "$work/readonly"
mount -t tmpfs -o size=1m,mode=755 ob-cluster-full "$work/full" && mounted+=("$work/full") ||
    fail "cannot mount a small file system (the test needs to mount as root)"
mkdir "$work/full/out"
dd if=/dev/zero of="$work/full/filler" bs=4k >/dev/null 2>&1 || true   # until the file system is full
mount -t tmpfs -o size=1m,mode=755 ob-cluster-readonly "$work/readonly" && mounted+=("$work/readonly") ||
    fail "cannot mount a small file system"
mkdir "$work/readonly/out"
mount -o remount,ro "$work/readonly" || fail "cannot remount read-only"
failing=()
for target in full readonly; do
    id=$(cd "$work" && timeout 30 sbatch --parsable --array=0 --cpus-per-task=1 \
        --output="$work/log/$target-%A_%a.out" --export=ALL,OB_CMD="$ob_cmd" \
        "$here/ob_array.sbatch" "${options[@]}" -d "$work/$target/out")
    failing+=("${id%%;*}")
    job="$job,${id%%;*}"
done
for id in "${failing[@]}"; do
    wait_for_job "$id" "job $id"
done
k=0
for target in full readonly; do
    id=${failing[$k]}
    k=$((k + 1))
    log="$work/log/$target-${id}_0.out"
    state=$(timeout 10 scontrol -o show job "$id" | grep -o 'JobState=[A-Z_]*' | head -n 1)
    say "task on the $target output directory: $state"
    [ "$state" = "JobState=FAILED" ] || { tail -n 5 "$log" || true; fail "the task on the $target output directory did not end FAILED"; }
    grep -q "^MSG: .* session(s) with errors: " "$log" || fail "the $target task's log names no session with errors"
    grep -q "^Unable to \(open\|write\) $work/$target/out/" "$log" || fail "the $target task's log says no failed file"
done

say "PASSED: $files files of $tasks tasks equal one run's, byte for byte; tasks on a full and a read-only output directory FAILED"
