#!/usr/bin/env python3
"""What the game thread did in its slow frames.

Record the dig bench with a monotonic clock and print its slow frames:

    ZORV_DIG_BENCH_FRAMES=600 perf record -k CLOCK_MONOTONIC -F 1000 --call-graph dwarf,16384 \\
        -o dig.data build/bin/zorv_bench --benchmark_filter=BM_ZorvSiteFourWorkersDigging 2> slow.txt
    perf script -i dig.data --no-inline --tid <the bench's pid> -F time,ip,sym > dig.script
    scripts/slow_frames.py dig.script slow.txt [--top 20] [--scope Name ...]

Each "slowframe <start> <end> <cpu ms>" line picks the samples taken in that frame. A sample
is put under the outermost scope of the list it passes through (the list below, or the --scope
names given, matched as parts of function names), so each frame reads as milliseconds of
samples per scope (at -F 1000 a sample is a millisecond of the thread's time).
"""

import argparse
import bisect
import collections

SCOPES = [
    "ServerPrimary_Implementation",
    "AZorvPileActor::SpawnOrTopUp",
    "AZorvSiteTerrain::BuildPendingGrass",
    "AZorvSiteTerrain::BuildPendingDressing",
    "AZorvSiteTerrain::RebuildNodeColliders",
    "AZorvTerrainActor::SwapInFinishedMeshes",
    "UPhysicsWorldSubsystem::TickCharacters",
    "btCollisionWorld::performDiscreteCollisionDetection",
    "btDiscreteDynamicsWorld::solveConstraints",
    "FPhysicsScene::Step",
    "UPrimitiveComponent::SyncFromPhysics",
    "UPhysicsWorldSubsystem::StepPhysics",
    "UZorvFXSubsystem::Tick",
    "UWorld::RunTickGroup",
    "UWorld::Tick",
]


def read_samples(path):
    """(time, frames leaf first) for every sample of a `perf script -F time,ip,sym` dump."""
    samples, stack, when = [], None, 0.0
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if not line.strip():
                if stack is not None:
                    samples.append((when, stack))
                stack = None
            elif not line.startswith("\t"):
                when, stack = float(line.split()[-1].rstrip(":")), []
            elif stack is not None:
                parts = line.split(None, 1)
                stack.append(parts[1].strip() if len(parts) > 1 else "?")
    if stack is not None:
        samples.append((when, stack))
    samples.sort(key=lambda s: s[0])
    return samples


def read_frames(path):
    frames = []
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            parts = line.split()
            if len(parts) == 4 and parts[0] == "slowframe":
                frames.append((float(parts[1]), float(parts[2]), float(parts[3])))
    return frames


def scope_of(stack, scopes):
    for scope in scopes:
        if any(scope in frame for frame in reversed(stack)):
            return scope
    return stack[0] if stack else "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("script")
    parser.add_argument("frames")
    parser.add_argument("--top", type=int, default=20, help="the slowest frames to list")
    parser.add_argument("--scope", action="append", help="a scope of your own (outermost first)")
    args = parser.parse_args()
    scopes = args.scope or SCOPES
    samples = read_samples(args.script)
    times = [s[0] for s in samples]
    total, counted = collections.Counter(), 0
    for start, end, cpu in sorted(read_frames(args.frames), key=lambda f: -f[2])[: args.top]:
        picked = samples[bisect.bisect_left(times, start) : bisect.bisect_right(times, end)]
        per = collections.Counter(scope_of(stack, scopes) for _, stack in picked)
        total.update(per)
        counted += len(picked)
        print("%.3f  %5.1f ms cpu  %3d samples: %s" % (end, cpu, len(picked), ", ".join("%s %d" % (k, n) for k, n in per.most_common(6))))
    if counted:
        print("-- over these frames")
        for scope, n in total.most_common():
            print("%5.1f%%  %s" % (100.0 * n / counted, scope))


if __name__ == "__main__":
    main()
