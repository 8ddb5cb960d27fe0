#pragma once
// The editor interface's renderer: one process-wide instance that owns the ImGui context, loads the
// editor's fonts into six slots, starts and ends each ImGui frame and draws ImGui's output through one
// view of the GPU layer. Main thread only.
//
// Texture identifiers of draw commands pack three fields (see MakeTextureId):
//   bits 0-15   the GPU layer's texture handle
//   bit 16      draw with alpha blending (set on every texture this renderer makes for ImGui)
//   bits 24-31  when not 0: draw with the image program at this mip level (opaque, vertex colour ignored)
//
// ImGui here is Debian's 1.86: the font atlas is built ahead (after AddMergedFonts) with explicit glyph
// ranges, keys go through io.KeysDown indexed by Windows virtual-key codes, and the mouse through
// io.MousePos, io.MouseDown and io.MouseWheel.

#include <cstdint>
#include <string>
#include <vector>

struct ImDrawData;
struct ImFont;

class ImGui_BgFX
{
public:
    static constexpr int kFontSlots = 6;
    static constexpr int kMaxFallbackFonts = 4;
    static constexpr uintptr_t kTextureAlphaBlend = uintptr_t(1) << 16;
    static constexpr int kTextureMipShift = 24;
    // Slots of the text fonts.
    static constexpr int kFontRegular = 0;
    static constexpr int kFontMono = 1;
    static constexpr int kFontSmall = 2;
    static constexpr int kFontSmallBold = 3;
    static constexpr int kFontLarge = 4;
    static constexpr int kFontIconsRegular = 5;

    // The font files the fonts come from; the defaults are the Debian packages' files (found when the
    // program was configured). A file that is missing or that FreeType rejects is logged once and its
    // slot takes ImGui's built-in font instead; the icons are merged into it all the same.
    struct FontFiles
    {
        std::string regular;     // slots 0, 2, 4
        std::string mono;        // slot 1
        std::string bold;        // slot 3
        std::string iconSolid;   // merged into slots 0-4, U+E005 to U+F8FF
        std::string iconRegular; // slot 5
    };
    static FontFiles DefaultFontFiles();
    // East Asian fallback fonts to try in order (the host stops at the first one accepted).
    static std::vector<std::string> DefaultFallbackFontPaths();
    // Takes effect at the next create.
    static void SetFontFiles(const FontFiles& files);

    static void* MakeTextureId(uint16_t handle, bool alphaBlend = true, uint8_t mipLevel = 0)
    {
        return reinterpret_cast<void*>(uintptr_t(handle) | (alphaBlend ? kTextureAlphaBlend : 0) |
                                       (uintptr_t(mipLevel) << kTextureMipShift));
    }

    // Creates the context, the programs (when the GPU layer runs) and the five text fonts.
    static void create(float scale);
    // True when the font was read and FreeType accepted it; at most four are held.
    static bool AddFallbackFont(const char* path, float factor);
    static float GetFallbackFontScale() { return 0.78f; }
    // Adds slot 5, merges the icon fonts into slots 0-4 and builds the font texture. With fallback fonts, a
    // second atlas that has them too is built in the background and replaces the first at a later frame
    // start (or at WaitForFonts).
    static void AddMergedFonts();
    // Puts the atlas with the fallback fonts in place now, waiting for it if need be.
    static void WaitForFonts();
    static void BeginFrame(int32_t width, int32_t height, uint16_t view);
    static void EndFrame();
    static void render(ImDrawData* drawData);
    // False without a context or when the scale moves by 0.001 or less. The atlas is not rebuilt: glyphs
    // stay at their logical size.
    static bool SetScale(float scale);
    static void destroy();
    static bool IsCreated();
    // ImGui's settings file (the layout); null or empty saves nothing. The text is copied.
    static void SetSettingsFile(const char* path);

    static ImFont* GetFont(int32_t slot);
    static void PushFont(int32_t slot);
    static void PushFontScaled(int32_t slot, float factor);
    // Replaces a slot's font from a file (size rounded to whole pixels) and rebuilds the font texture.
    static void LoadFontFile(int32_t slot, const char* path, float size);

    // Input on 1.86's IO, queued: the next BeginFrame hands the frame what it can take (see the queue in the
    // source). key is ImGui's key (unused there: the native code indexes io.KeysDown).
    // Keys change one per frame (a quick shortcut keeps its modifier down for its key's release), unless
    // together: keys the editor presses itself as one chord all change in the same frame.
    static void AddKeyEvent(int key, bool down, int nativeCode, bool together = false);
    // Shift, Control, Alt or a Windows key, left, right or either: the native codes the interface's modifiers
    // follow.
    static bool IsModifierKey(int nativeCode);
    static void AddMousePosEvent(float x, float y);
    // clicks is the window system's count of a press (2 for the second press of a double click, 0 when not
    // known): a double click it counted is one for the interface too, however long the frames between.
    static void AddMouseButtonEvent(int button, bool down, int clicks = 0);
    static void AddMouseWheelEvent(float x, float y);
    static void AddInputCharactersUTF8(const char* text);
    static void AddFocusEvent(bool focused);
    // Input waits for a later frame (a press and its release came inside one frame).
    static bool HasQueuedInput();
    // After a frame: 0 when the interface moves (an item held or dragged, a button or key down), else the
    // nanoseconds until it changes by itself (a text field's caret blinks), -1 when it waits for input.
    static int64_t NextFrameWanted();

    // The font texture's handle (65535 when there is none) and the last frame interval in seconds.
    static uint16_t GetFontTexture();
    static double GetFrameInterval();
};
