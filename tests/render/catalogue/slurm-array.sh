#!/usr/bin/env bash
# A one-node Slurm cluster on localhost (munged, slurmctld and slurmd in the work folder, on free
# ports), the manifest submitted with scripts/slurm-render.sh as an array job of three tasks: the
# outputs are the bytes one process writes. Exits 77 (skipped) when the cluster cannot start here.
source "$(dirname "$0")/catalogue-fixture.sh"
source_dir=$2

skip()
{
    echo "skipped: $1" >&2
    exit 77
}

for program in munged mungekey slurmctld slurmd sbatch sinfo; do
    command -v "$program" > /dev/null || skip "$program is not installed (Debian's munge and slurm-wlm)"
done

[[ $(id -u) -eq 0 ]] || skip "slurmd must run as root to start jobs"

cluster=$work/cluster
mkdir -p "$cluster/state" "$cluster/spool"
export SLURM_CONF=$cluster/slurm.conf

# All at once, as each takes a second or two to go; killed if one does not.
stop_cluster()
{
    local pids=() alive=() pid tries
    for daemon in slurmd slurmctld munged; do
        pid=$(cat "$cluster/$daemon.pid" 2> /dev/null) && kill "$pid" 2> /dev/null && pids+=("$pid")
    done
    for ((tries = 0; tries < 100; ++tries)); do
        alive=()
        for pid in "${pids[@]}"; do
            kill -0 "$pid" 2> /dev/null && alive+=("$pid")
        done
        [[ ${#alive[@]} -eq 0 ]] && break
        sleep 0.05
    done
    for pid in "${alive[@]}"; do
        kill -KILL "$pid" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap stop_cluster EXIT

read -r controller_port node_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in sockets])')

cat > "$SLURM_CONF" << CONF
ClusterName=corvane-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
AuthType=auth/munge
AuthInfo=socket=$cluster/munge.socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
MpiDefault=none
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=3 State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=5 State=UP
CONF

mungekey --create --keyfile="$cluster/munge.key" \
    && munged --force --socket="$cluster/munge.socket" --key-file="$cluster/munge.key" --log-file="$cluster/munged.log" \
              --pid-file="$cluster/munged.pid" --seed-file="$cluster/munged.seed" \
    || skip "munged did not start: $(tail -n 1 "$cluster/munged.log" 2> /dev/null)"

slurmctld -i && slurmd -N localhost || skip "the Slurm daemons did not start: $(tail -n 2 "$cluster"/slurm*.log 2> /dev/null)"

for ((tries = 0; tries < 100; ++tries)); do
    [[ $(sinfo -h -o %t 2> /dev/null) == idle ]] && break
    sleep 0.1
done
[[ $(sinfo -h -o %t 2> /dev/null) == idle ]] || skip "the node did not come up: $(tail -n 2 "$cluster/slurmd.log")"

write_manifest "$work/one"
write_manifest "$work/array"
"$render" --manifest "$work/one/manifest.tsv" "${defaults[@]}" > "$work/one.log" 2>&1 \
    || { echo "the single process failed:" >&2; cat "$work/one.log" >&2; exit 1; }

# Polled rather than with sbatch --wait, which checks only every few seconds; bounded, so that a
# scheduler that never runs the tasks cannot hang the test.
job=$(CORVANE_RENDER=$render sbatch --parsable --array=0-2 --cpus-per-task=1 --chdir="$work/array" \
          "$source_dir/scripts/slurm-render.sh" "$work/array/manifest.tsv" "${defaults[@]}")

for ((tries = 0; tries < 600; ++tries)); do
    [[ -z $(squeue -h -j "$job" 2> /dev/null) ]] && break
    sleep 0.1
done

states=$(scontrol -o show job "$job" | grep -o 'JobState=[A-Z]*' | sort | uniq -c)
if [[ $states != *"3 JobState=COMPLETED" ]]; then
    echo "the array job did not complete:" $states >&2
    cat "$work/array"/corvane-render-*.log "$cluster/slurmctld.log" >&2
    exit 1
fi

tasks=$(ls "$work/array"/corvane-render-*.log | wc -l)
[[ $tasks -eq 3 ]] || { echo "$tasks array tasks ran, not 3" >&2; exit 1; }

expect_same_outputs "$work/array/out" "$work/one/out"
