/* A desktop's file drop, as a file manager makes one: offers one file over the XDND protocol to a window and drops
 * it at a point of the screen, answering the target's request for the file's URI. For the editor's window tests.
 *   xdnd-drop WINDOW X Y FILE     WINDOW the target (decimal or 0x hex), X Y in root coordinates, FILE absolute
 * Exit status: 0 the target took the drop, 1 it refused it or did not answer in time, 2 usage or no display. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static Display* display;
static Window source;
static Window target;
static Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndDrop, xdndFinished, xdndLeave, xdndSelection;
static Atom xdndActionCopy, uriList;

static void Send(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event;
    memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)source;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

/* The next event, or 0 when none comes within the seconds left until the deadline. */
static int NextEvent(XEvent* event, time_t deadline)
{
    while (!XPending(display))
    {
        const time_t now = time(NULL);
        if (now >= deadline)
        {
            return 0;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        struct timeval wait = {1, 0};
        select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &wait);
    }
    XNextEvent(display, event);
    return 1;
}

/* The target's answer to a request for the dropped data: the file as a one-line URI list. */
static void AnswerRequest(const XSelectionRequestEvent* request, const char* uri)
{
    XEvent reply;
    memset(&reply, 0, sizeof(reply));
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request->requestor;
    reply.xselection.selection = request->selection;
    reply.xselection.target = request->target;
    reply.xselection.time = request->time;
    reply.xselection.property = None;
    if (request->target == uriList && request->property != None)
    {
        XChangeProperty(display, request->requestor, request->property, uriList, 8, PropModeReplace,
                        (const unsigned char*)uri, (int)strlen(uri));
        reply.xselection.property = request->property;
    }
    XSendEvent(display, request->requestor, False, NoEventMask, &reply);
    XFlush(display);
}

/* The file's URI: "file://" and the path, every byte outside the unreserved set and '/' percent-encoded. */
static char* FileUri(const char* path)
{
    static const char hex[] = "0123456789ABCDEF";
    char* uri = malloc(strlen(path) * 3 + 16);
    if (uri == NULL)
    {
        return NULL;
    }
    char* out = uri + sprintf(uri, "file://");
    for (const unsigned char* c = (const unsigned char*)path; *c != '\0'; ++c)
    {
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
            strchr("/-._~", *c) != NULL)
        {
            *out++ = (char)*c;
        }
        else
        {
            *out++ = '%';
            *out++ = hex[*c >> 4];
            *out++ = hex[*c & 15];
        }
    }
    strcpy(out, "\r\n");
    return uri;
}

int main(int argc, char** argv)
{
    if (argc != 5 || argv[4][0] != '/')
    {
        fprintf(stderr, "usage: xdnd-drop WINDOW X Y /absolute/file\n");
        return 2;
    }
    display = XOpenDisplay(NULL);
    if (display == NULL)
    {
        fprintf(stderr, "xdnd-drop: no display\n");
        return 2;
    }
    target = (Window)strtoul(argv[1], NULL, 0);
    const long x = strtol(argv[2], NULL, 10);
    const long y = strtol(argv[3], NULL, 10);
    char* uri = FileUri(argv[4]);
    if (uri == NULL)
    {
        return 2;
    }
    xdndAware = XInternAtom(display, "XdndAware", False);
    xdndEnter = XInternAtom(display, "XdndEnter", False);
    xdndPosition = XInternAtom(display, "XdndPosition", False);
    xdndStatus = XInternAtom(display, "XdndStatus", False);
    xdndDrop = XInternAtom(display, "XdndDrop", False);
    xdndFinished = XInternAtom(display, "XdndFinished", False);
    xdndLeave = XInternAtom(display, "XdndLeave", False);
    xdndSelection = XInternAtom(display, "XdndSelection", False);
    xdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
    uriList = XInternAtom(display, "text/uri-list", False);

    /* The target must say it takes drops, and which protocol version. */
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, target, xdndAware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success ||
        data == NULL || count < 1)
    {
        fprintf(stderr, "xdnd-drop: window %s takes no drops\n", argv[1]);
        return 1;
    }
    long version = (long)*(Atom*)data;
    XFree(data);
    if (version > 5)
    {
        version = 5;
    }

    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, xdndSelection, source, CurrentTime);
    Send(xdndEnter, version << 24, (long)uriList, None, None);
    Send(xdndPosition, 0, (x << 16) | (y & 0xffff), CurrentTime, (long)xdndActionCopy);

    const time_t deadline = time(NULL) + 10;
    int dropped = 0;
    int status = 1;
    XEvent event;
    while (NextEvent(&event, deadline))
    {
        if (event.type == SelectionRequest)
        {
            AnswerRequest(&event.xselectionrequest, uri);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == xdndStatus && !dropped)
        {
            if ((event.xclient.data.l[1] & 1) == 0)
            {
                fprintf(stderr, "xdnd-drop: the window does not accept the file\n");
                Send(xdndLeave, 0, 0, 0, 0);
                break;
            }
            dropped = 1;
            Send(xdndDrop, 0, CurrentTime, 0, 0);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == xdndFinished)
        {
            /* Version 5 says whether the drop was taken; earlier versions only that it is over. */
            status = version < 5 || (event.xclient.data.l[1] & 1) != 0 ? 0 : 1;
            break;
        }
    }
    if (status != 0)
    {
        fprintf(stderr, "xdnd-drop: the drop was not finished\n");
    }
    free(uri);
    XDestroyWindow(display, source);
    XCloseDisplay(display);
    return status;
}
