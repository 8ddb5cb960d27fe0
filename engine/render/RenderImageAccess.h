#pragma once
// How the render context reaches the pixels of an image without including the image kind: the kind
// that holds pictures installs this table from the top-level set-up, as other kinds register there.
// Without a table no image becomes a texture and the built-in images are not made.

#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
struct RenderImageLevel
{
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
};

struct RenderImageAccess
{
    // The pool's image registered under the name, else a new one that adopts the pixels (an engine
    // array, delete[]); the pixels are freed when an image of that name already exists.
    HandleBase (*getOrCreateImage)(int pool, const char* name, unsigned char* pixels, int width, int height,
                                   int bytesPerPixel) = nullptr;
    // False for a handle that is not an image of the installed kind.
    bool (*isImage)(const HandleBase& image) = nullptr;
    bool (*loaded)(const HandleBase& image) = nullptr;
    // Its pixels or its mip levels changed since it was last sent.
    bool (*needsSending)(const HandleBase& image) = nullptr;
    // Brings dirty mip levels up to date and answers how many levels to send: one for the placeholder of
    // a failed load.
    int (*prepareLevels)(const HandleBase& image) = nullptr;
    RenderImageLevel (*getLevel)(const HandleBase& image, int level) = nullptr;
    void (*markSent)(const HandleBase& image) = nullptr;

    static const RenderImageAccess& Get();
    static void Install(const RenderImageAccess& access);
    // Removes the table; for tests.
    static void Reset();
};
} // namespace Tvr
