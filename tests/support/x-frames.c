/* Waits until a window has been drawn a number of times more, as the X server sees it (the DAMAGE extension: each
 * frame the program presents lands in the window as new contents). For the editor's window tests: an input event
 * given now has been read by the program once two more frames have reached the window, whatever the machine's load.
 * The editor draws only while something changes: input brings a few frames, then it sleeps. A window that draws
 * nothing for a quiet spell (QUIET_SECONDS) has handled what it was given, so the wait ends there too, also when
 * its frames for the input came before this program started watching.
 *   x-frames WINDOW COUNT [SECONDS]     WINDOW decimal or 0x hex; SECONDS the deadline, 60 unless given
 * Exit status: 0 the frames came or the window went quiet, 1 the deadline passed while it kept drawing fewer
 * frames (or the window went), 2 usage, no display or no DAMAGE extension. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>

static int sWindowGone = 0;

/* Longer than any pause between an idle editor's frames for one input (it draws them at the display's rate). */
#define QUIET_SECONDS 0.3

static int OnError(Display* display, XErrorEvent* error)
{
    (void)display;
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
    {
        sWindowGone = 1;
    }
    return 0;
}

static double Now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4)
    {
        fprintf(stderr, "usage: %s WINDOW COUNT [SECONDS]\n", argv[0]);
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const int count = atoi(argv[2]);
    const double seconds = argc == 4 ? atof(argv[3]) : 60.0;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL)
    {
        fprintf(stderr, "x-frames: no display\n");
        return 2;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError))
    {
        fprintf(stderr, "x-frames: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(OnError);
    /* Reported when the window's damage goes from none to some: each report is subtracted at once, so the next one
     * comes with the next drawing. Whatever was drawn before this point does not count. */
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
    const double deadline = Now() + seconds;
    double lastFrame = Now();
    int quiet = 0;
    int seen = 0;
    while (seen < count && !sWindowGone && !quiet)
    {
        while (XPending(display) > 0 && seen < count)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify)
            {
                XDamageSubtract(display, damage, None, None);
                XFlush(display);
                lastFrame = Now();
                ++seen;
            }
        }
        if (seen >= count || sWindowGone)
        {
            break;
        }
        if (Now() - lastFrame >= QUIET_SECONDS)
        {
            quiet = 1;
            break;
        }
        double left = deadline - Now();
        if (left <= 0.0)
        {
            break;
        }
        if (left > lastFrame + QUIET_SECONDS - Now())
        {
            left = lastFrame + QUIET_SECONDS - Now();
        }
        const int fd = ConnectionNumber(display);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        struct timeval wait = {(time_t)left, (suseconds_t)((left - (double)(time_t)left) * 1e6)};
        select(fd + 1, &readable, NULL, NULL, &wait);
        /* Any error (the window gone) arrives through a round trip. */
        XSync(display, False);
    }
    if (seen < count && !quiet)
    {
        fprintf(stderr, "x-frames: %d of %d frames of window 0x%lx within %.0f s%s\n", seen, count,
                (unsigned long)window, seconds, sWindowGone ? " (the window is gone)" : "");
        return 1;
    }
    return 0;
}
