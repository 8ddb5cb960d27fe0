#pragma once
// Waiting out the asset loads under way, for the hosts whose counted or scripted runs must repeat exactly.

#include <cstdint>

// Returns once the current instance's asset database has no load or decode under way on the workers (their
// results are then queued for the main thread, which publishes them in the next frame), or once
// waitedNanoseconds, which adds up the time waited over a whole run, reaches a budget of 10 s: a load that
// never ends costs seconds, not the run.
void WaitForAssetLoads(int64_t& waitedNanoseconds);

// At the end of such a run: waits as above, then publishes what the loads left for the main thread (a
// damaged file is said then), again until nothing more is loading, without running a frame. What the last
// frames asked for is then read in every run, so the run's file problems and log lines are always the same.
void SettleAssetLoads(int64_t& waitedNanoseconds);
