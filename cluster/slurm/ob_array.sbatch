#!/bin/bash
# One task of an array job running ob_cmd over a survey: every task finds the same sessions and
# processes its share of them. Submit it with the ob_cmd options as arguments:
#
#   sbatch --array=0-7 cluster/slurm/ob_array.sbatch -s /surveys/2026-03 -r -d /results/2026-03 -oct 3 A F -csv
#
# OB_CMD names the program (default: ob_cmd on the PATH). See cluster/slurm/README.md.
#SBATCH --job-name=ob_cmd
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=2
#SBATCH --output=ob_cmd-%A_%a.out
set -u

if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
    echo "ob_array.sbatch: not an array task; submit with sbatch --array=0-<tasks - 1>" >&2
    exit 2
fi
if [ -n "${OB_SHARD_COUNT:-}" ]; then
    # A rerun of some tasks of an earlier array (sbatch --array=3,5 --export=ALL,OB_SHARD_COUNT=8):
    # the task IDs are the shard indexes of that array.
    export OB_SHARD_INDEX=$SLURM_ARRAY_TASK_ID
else
    # The shard is the task's place in the array; the array must be one unbroken range (0-7, or
    # 1-8), so that every session falls to exactly one task.
    first=${SLURM_ARRAY_TASK_MIN:-0}
    last=${SLURM_ARRAY_TASK_MAX:-$((first + SLURM_ARRAY_TASK_COUNT - 1))}
    if [ $((last - first + 1)) -ne "$SLURM_ARRAY_TASK_COUNT" ]; then
        echo "ob_array.sbatch: the array $first-$last has gaps or steps ($SLURM_ARRAY_TASK_COUNT tasks); use one unbroken range" >&2
        exit 2
    fi
    export OB_SHARD_INDEX=$((SLURM_ARRAY_TASK_ID - first))
    export OB_SHARD_COUNT=$SLURM_ARRAY_TASK_COUNT
fi

# A session whose results could not all be written (a full disk, a read-only output directory)
# ends the task with status 1, so that Slurm reports it FAILED, not COMPLETED.
export OB_STRICT_EXIT=1
exec "${OB_CMD:-ob_cmd}" "$@"
