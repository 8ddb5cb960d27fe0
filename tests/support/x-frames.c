/* Waits until a window has been drawn a number of times more, as the X server sees it (the DAMAGE extension: each
 * frame the program presents lands in the window as new contents). For the editor's window tests: an input event
 * given now has been read by the program once two more frames have reached the window, whatever the machine's load.
 *   x-frames WINDOW COUNT [SECONDS]     WINDOW decimal or 0x hex; SECONDS the deadline, 60 unless given
 * Exit status: 0 the frames came, 1 they did not within the deadline (or the window went), 2 usage, no display or no
 * DAMAGE extension. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>

static int sWindowGone = 0;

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
    int seen = 0;
    while (seen < count && !sWindowGone)
    {
        while (XPending(display) > 0 && seen < count)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify)
            {
                XDamageSubtract(display, damage, None, None);
                XFlush(display);
                ++seen;
            }
        }
        if (seen >= count || sWindowGone)
        {
            break;
        }
        const double left = deadline - Now();
        if (left <= 0.0)
        {
            break;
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
    if (seen < count)
    {
        fprintf(stderr, "x-frames: %d of %d frames of window 0x%lx within %.0f s%s\n", seen, count,
                (unsigned long)window, seconds, sWindowGone ? " (the window is gone)" : "");
        return 1;
    }
    return 0;
}
