// The stb readers compiled into each harness, instrumented like the engine code around them. The engine
// links Debian's libstb.so, whose reads AddressSanitizer cannot see: a read past a buffer inside it would
// pass unnoticed. A harness defines the same functions itself, so its calls land here instead. Assertions
// stay on, as they are in the library. stb_truetype needs no copy here: the font asset compiles its own.
#undef NDEBUG
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_rect_pack.h>
