/* Waits until a window has been drawn a number of times more, as the X server sees it (the DAMAGE extension: each
 * frame the program presents lands in the window as new contents). For the window tests of a program that draws
 * every frame (the player): an input event given now has been read by the program once two more frames have reached
 * the window, whatever the machine's load.
 * With --handled, for a program that answers input marks (the editor, which draws nothing while idle): the mark is
 * set on the window (the property _TVR_INPUT_MARK: a new mark number and COUNT), which the X server delivers after
 * all input given before now; the wait ends when the program answers with that number (_TVR_INPUT_HANDLED): it has
 * handled that input, its interface has settled, and it drew COUNT frames after it unless it came to rest first.
 * With --quiet, for such a program once it has come to rest: the window is marked and its answer awaited (COUNT 0),
 * then given X events that are no input (another tool's property set and deleted on it, a client message nobody
 * knows, the pointer moved outside it); the program must draw nothing after its answer and those events, for SECONDS. The wait is the deadline
 * itself: a frame that comes fails at once, and the program's quiet holds on a busy machine too.
 *   x-frames [--handled] WINDOW COUNT [SECONDS]     WINDOW decimal or 0x hex; SECONDS the deadline, 60 unless given
 *   x-frames --quiet WINDOW SECONDS
 * Exit status: 0 the frames came (the mark was answered; with --quiet: no frame came), 1 not within the deadline (or
 * the window went; with --quiet: the mark was not answered, or a frame came), 2 usage, no display or no DAMAGE
 * extension. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

/* Waits for select() on the display's connection until the deadline; false once it has passed. Any error (the
 * window gone) arrives through the round trip after it. */
static int WaitForEvents(Display* display, double deadline)
{
    const double left = deadline - Now();
    if (left <= 0.0)
    {
        return 0;
    }
    const int fd = ConnectionNumber(display);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval wait = {(time_t)left, (suseconds_t)((left - (double)(time_t)left) * 1e6)};
    select(fd + 1, &readable, NULL, NULL, &wait);
    XSync(display, False);
    return 1;
}

/* The first CARDINAL of a window's property; 0 when it has none. */
static unsigned long ReadCardinal(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = NULL;
    unsigned long value = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1 && data != NULL)
    {
        value = (unsigned long)((const long*)data)[0] & 0xffffffffUL;
    }
    if (data != NULL)
    {
        XFree(data);
    }
    return value;
}

static int WaitForAnswer(Display* display, Window window, int count, double seconds)
{
    const Atom markAtom = XInternAtom(display, "_TVR_INPUT_MARK", False);
    const Atom handledAtom = XInternAtom(display, "_TVR_INPUT_HANDLED", False);
    XSelectInput(display, window, PropertyChangeMask);
    /* A number the program has not answered yet: one past the last mark on the window. */
    const unsigned long mark = (ReadCardinal(display, window, markAtom) + 1) & 0xffffffffUL;
    const long values[2] = {(long)mark, (long)count};
    XChangeProperty(display, window, markAtom, XA_CARDINAL, 32, PropModeReplace, (const unsigned char*)values, 2);
    XSync(display, False);
    const double deadline = Now() + seconds;
    int answered = 0;
    while (!answered && !sWindowGone)
    {
        while (XPending(display) > 0 && !answered)
        {
            XEvent event;
            XNextEvent(display, &event);
            answered = event.type == PropertyNotify && event.xproperty.atom == handledAtom &&
                       event.xproperty.state == PropertyNewValue && ReadCardinal(display, window, handledAtom) == mark;
        }
        if (answered || sWindowGone || !WaitForEvents(display, deadline))
        {
            break;
        }
    }
    if (!answered)
    {
        fprintf(stderr, "x-frames: window 0x%lx did not answer input mark %lu within %.0f s%s\n", (unsigned long)window,
                mark, seconds, sWindowGone ? " (the window is gone)" : "");
        return 1;
    }
    return 0;
}

/* Counts the window's frames until COUNT came or the deadline passed; *damage was made (and emptied) before, so
 * whatever was drawn before that does not count. Reported when the window's damage goes from none to some: each
 * report is subtracted at once, so the next one comes with the next drawing. */
static int CountFrames(Display* display, Damage damage, int damageEvent, int count, double deadline)
{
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
        if (seen >= count || sWindowGone || !WaitForEvents(display, deadline))
        {
            break;
        }
    }
    return seen;
}

/* Whether a place on the screen (root coordinates) lies outside the window. */
static int OutsideWindow(Display* display, Window window, int x, int y)
{
    XWindowAttributes attributes;
    int left = 0;
    int top = 0;
    Window child = None;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child))
    {
        return 0;
    }
    return x < left || y < top || x >= left + attributes.width || y >= top + attributes.height;
}

/* X events a program's window gets that are no input: another tool's property set on the window and deleted, a
 * client message of a type nobody knows (sent to the window's owner), and the pointer moved about outside the
 * window when it is outside already (from inside, its leaving would be input). */
static void SendOtherEvents(Display* display, Window window)
{
    const Atom other = XInternAtom(display, "_TVR_OTHER_TOOL", False);
    const long value = 7;
    XChangeProperty(display, window, other, XA_CARDINAL, 32, PropModeReplace, (const unsigned char*)&value, 1);
    XDeleteProperty(display, window, other);
    XEvent message;
    memset(&message, 0, sizeof message);
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = other;
    message.xclient.format = 32;
    message.xclient.data.l[0] = value;
    XSendEvent(display, window, False, NoEventMask, &message);
    const Window root = DefaultRootWindow(display);
    Window under = None;
    Window child = None;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(display, root, &under, &child, &x, &y, &windowX, &windowY, &buttons) &&
        OutsideWindow(display, window, x, y))
    {
        const int away[2][2] = {{x + (x > 8 ? -8 : 8), y}, {x, y}};
        for (int i = 0; i < 2; ++i)
        {
            if (OutsideWindow(display, window, away[i][0], away[i][1]))
            {
                XWarpPointer(display, None, root, 0, 0, 0, 0, away[i][0], away[i][1]);
            }
        }
    }
    XSync(display, False);
}

int main(int argc, char** argv)
{
    const int handled = argc > 1 && strcmp(argv[1], "--handled") == 0;
    const int quiet = argc > 1 && strcmp(argv[1], "--quiet") == 0;
    const int option = handled || quiet;
    if (quiet ? argc != 4 : argc - option < 3 || argc - option > 4)
    {
        fprintf(stderr, "usage: %s [--handled] WINDOW COUNT [SECONDS]\n       %s --quiet WINDOW SECONDS\n", argv[0],
                argv[0]);
        return 2;
    }
    const Window window = (Window)strtoul(argv[1 + option], NULL, 0);
    const int count = quiet ? 1 : atoi(argv[2 + option]);
    const double seconds = quiet ? atof(argv[3]) : argc - option == 4 ? atof(argv[3 + option]) : 60.0;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL)
    {
        fprintf(stderr, "x-frames: no display\n");
        return 2;
    }
    XSetErrorHandler(OnError);
    if (handled)
    {
        return WaitForAnswer(display, window, count, seconds);
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError))
    {
        fprintf(stderr, "x-frames: the X server has no DAMAGE extension\n");
        return 2;
    }
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    if (quiet)
    {
        /* At rest: the mark's answer comes after the frames the mark itself brought. What was drawn up to the
         * answer does not count; every frame after it and the other events does. */
        if (WaitForAnswer(display, window, 0, 60.0) != 0)
        {
            return 1;
        }
        XDamageSubtract(display, damage, None, None);
        SendOtherEvents(display, window);
        const int seen = CountFrames(display, damage, damageEvent, 1, Now() + seconds);
        if (seen > 0)
        {
            fprintf(stderr, "x-frames: window 0x%lx was drawn after its answer and X events that are no input\n",
                    (unsigned long)window);
            return 1;
        }
        return sWindowGone ? 1 : 0;
    }
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
    /* The report that comes as the damage is made stands for the window's contents so far, no frame. */
    XEvent report;
    while (XCheckTypedEvent(display, damageEvent + XDamageNotify, &report))
    {
    }
    const int seen = CountFrames(display, damage, damageEvent, count, Now() + seconds);
    if (seen < count)
    {
        fprintf(stderr, "x-frames: %d of %d frames of window 0x%lx within %.0f s%s\n", seen, count,
                (unsigned long)window, seconds, sWindowGone ? " (the window is gone)" : "");
        return 1;
    }
    return 0;
}
