#pragma once
// Waiting out the asset loads under way, for the hosts whose counted or scripted runs must repeat exactly.

#include <cstdint>

// Returns once the current instance's asset database has no load or decode under way on the workers (their
// results are then queued for the main thread, which publishes them in the next frame), or once
// waitedNanoseconds, which adds up the time waited over a whole run, reaches a budget of 10 s: a load that
// never ends costs seconds, not the run.
void WaitForAssetLoads(int64_t& waitedNanoseconds);
