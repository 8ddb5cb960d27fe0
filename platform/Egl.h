#pragma once
// The one way to include EGL: without EGL_NO_X11 the EGL headers pull in Xlib, whose macros (None,
// Status, Bool) clash with our names.
#ifndef EGL_NO_X11
#define EGL_NO_X11
#endif
// libepoxy's EGL header: it goes with <epoxy/gl.h>, which the plain Khronos headers conflict with.
#include <epoxy/egl.h>
