// Sanitizer suppressions for the programs that render on Mesa's llvmpipe: the rendering test suites, and
// tavrel-player in a ThreadSanitizer build (no other build compiles this file). Its rasteriser threads hand
// work back through futex-based fences that ThreadSanitizer cannot see, so it reports races inside the
// driver (a fence's mutex destroyed after a rasteriser thread unlocked it). The suppressions name only the
// driver's own libraries, so only reports with a frame inside the driver are dropped.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\n"
           "race:libgallium\n";
}

// The same fences break the lock-order detector: a mutex the driver destroys while held is locked again at
// its address, and the detector's own consistency check stops the program ("CHECK failed:
// sanitizer_deadlock_detector1.cpp"), which no suppression reaches. Lock-order checking stays on in every
// program that does not render.
extern "C" const char* __tsan_default_options()
{
    return "detect_deadlocks=0";
}
