// The editor interface's renderer. Sections:
//   [SECTION] State and helpers
//   [SECTION] Fonts
//   [SECTION] Life
//   [SECTION] Frames and rendering
//   [SECTION] Input
#include "editor/windows/ImGui_BgFX.h"

#include "client/host/Client.h"
#include "client/host/HostFwd.h"
#include "client/host/InputTransitionQueue.h"
#include "gpu/Gpu.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include <imgui/imgui.h>
#include <imgui/imgui_freetype.h>
#include <imgui/imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "editor/windows/ImGuiShaders.inc"

#ifndef TVR_FONT_REGULAR
#define TVR_FONT_REGULAR ""
#endif
#ifndef TVR_FONT_BOLD
#define TVR_FONT_BOLD ""
#endif
#ifndef TVR_FONT_MONO
#define TVR_FONT_MONO ""
#endif
#ifndef TVR_FONT_ICONS
#define TVR_FONT_ICONS ""
#endif
#ifndef TVR_FONT_CJK
#define TVR_FONT_CJK ""
#endif

// [SECTION] State and helpers

static_assert(sizeof(ImDrawIdx) == 2, "the GPU layer's transient indices are 16-bit");
static_assert(sizeof(ImDrawVert) == 20, "the vertex layout is ImGui's draw vertex");

namespace
{
// A font file mapped read-only. FreeType reads only the tables and the glyphs it rasterises, and the pages
// stay the page cache's: a 20 MB East Asian font costs what its used glyphs touch, and nothing is copied.
class FontFile
{
public:
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    FontFile(FontFile&& other) noexcept { Swap(other); }
    FontFile& operator=(FontFile&& other) noexcept
    {
        FontFile(std::move(other)).Swap(*this);
        return *this;
    }
    ~FontFile()
    {
        if (mData != nullptr)
        {
            munmap(const_cast<uint8_t*>(mData), mSize);
        }
    }

    // False for a file that cannot be opened, is empty, not a plain file, or too large for the atlas.
    bool Open(const std::string& path)
    {
        *this = FontFile();
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
        {
            return false;
        }
        struct stat info = {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            info.st_size <= std::numeric_limits<int>::max())
        {
            void* mapped = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED)
            {
                mData = static_cast<const uint8_t*>(mapped);
                mSize = size_t(info.st_size);
            }
        }
        close(fd);
        return mData != nullptr;
    }
    const uint8_t* data() const { return mData; }
    size_t size() const { return mSize; }

private:
    void Swap(FontFile& other)
    {
        std::swap(mData, other.mData);
        std::swap(mSize, other.mSize);
    }
    const uint8_t* mData = nullptr;
    size_t mSize = 0;
};

// What a slot's font is made of; the atlas is rebuilt from these whenever it changes.
struct FontSource
{
    const FontFile* data = nullptr; // null: ImGui's built-in font
    float pixels = 0.0f;            // the size it is added at; 0 when the slot has no font
    float baseSize = 0.0f;          // the size the merged fonts follow
    const ImWchar* ranges = nullptr;
};

struct Fallback
{
    FontFile data;
    float factor = 1.0f;
};

struct InterfaceEvent
{
    enum class Kind : uint8_t
    {
        MousePos,
        MouseButton,
        MouseWheel,
        Key,
        Text,
        Focus,
    };
    Kind kind = Kind::MousePos;
    bool down = false;
    int code = 0;   // the button or the native key code
    int clicks = 0; // a press's click count from the window system
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
};
// Channels of the queue: the mouse buttons, then the native key codes from here.
constexpr int kKeyChannel = 8;
// What the interface's events are to the queue. The interface reads a frame's input all at once, so events
// whose order it would lose wait for the next frame: a press after a pointer move (seen at the new place
// first), a move after a press, a release or a wheel turn (each is taken where it was made), a modifier after a key,
// a click or a wheel turn (each keeps the modifiers it came with), a command key (Return, an arrow, a key
// held with Control) after text, a click or another command key, text after a command key or a click (the
// text field takes a frame's characters before its keys, and a click may move the keyboard elsewhere), and
// a click after text or a command key. Keys that only type, and the text they type, pass the releases
// that have to wait, so a whole burst of typing arrives in one frame.
constexpr uint32_t kMoveKind = 1u << 0;
constexpr uint32_t kButtonKind = 1u << 1;
constexpr uint32_t kWheelKind = 1u << 2;
constexpr uint32_t kModifierKind = 1u << 3;
constexpr uint32_t kTypingKeyKind = 1u << 4;
constexpr uint32_t kCommandKeyKind = 1u << 5;
constexpr uint32_t kTextKind = 1u << 6;

struct State
{
    ImGuiContext* context = nullptr;
    Tvr::Gpu::ProgramHandle imguiProgram;
    Tvr::Gpu::ProgramHandle imageProgram;
    Tvr::Gpu::UniformHandle samplerUniform;
    Tvr::Gpu::UniformHandle lodUniform;
    Tvr::Gpu::VertexLayout layout;
    ImFont* fonts[ImGui_BgFX::kFontSlots] = {};
    FontSource sources[ImGui_BgFX::kFontSlots];
    Fallback fallbacks[ImGui_BgFX::kMaxFallbackFonts];
    int fallbackCount = 0;
    // Font files read so far; the atlas points into them, so they live until destroy.
    std::vector<std::unique_ptr<FontFile>> fontData;
    const FontFile* iconSolid = nullptr;
    bool merged = false; // AddMergedFonts has run: the icons (and fallbacks) go into the text slots
    Tvr::Gpu::TextureHandle fontTexture;
    std::string settingsFile;
    int64_t lastCounter = 0;
    double frameInterval = 1.0 / 60.0;
    uint16_t view = 0;
    // This interface version reads buttons and keys as they stand when a frame begins: every event waits in
    // the queue, and each frame takes what it can without a button or key changing twice (so a press and
    // its release inside one frame are seen a frame apart).
    InputTransitionQueue<InterfaceEvent> input;
    // As queued (not yet as applied): the pointer's last place and the modifiers held.
    float queuedX = -1.0f;
    float queuedY = -1.0f;
    bool queuedPointer = false;
    std::vector<int> queuedModifiers;
};

State sState;

// The fallback fonts make the atlas many times larger and take FreeType seconds to rasterise, so an
// atlas with them is built on a worker thread while the interface starts with one without them; the
// next frame start after it is done puts it in place. The worker only rasterises and packs an atlas
// nobody else reads (its fonts were added on the main thread), but ImGui counts its allocations in the
// context without a lock: that count is a statistic nothing here reads.
struct FallbackBuild
{
    std::thread worker;
    std::atomic<bool> done{false};
    ImFontAtlas* atlas = nullptr;
    ImFont* fonts[ImGui_BgFX::kFontSlots] = {};
};
FallbackBuild sFallbackBuild;
ImGui_BgFX::FontFiles sFontFiles = ImGui_BgFX::DefaultFontFiles();
// Font files already reported: each missing or rejected file is logged once per process.
std::set<std::string> sReportedFonts;

// Glyph ranges live as long as the atlas that reads them. U+FFFD is how the editor shows bytes that were not
// text (a damaged file's alert names it).
const ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x2190, 0x2193, 0xFFFD, 0xFFFD, 0};
const ImWchar kIconRanges[] = {0xE005, 0xF8FF, 0};

void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (gClient != nullptr)
    {
        gClient->Log_Warning("%s", text);
    }
    else
    {
        std::fprintf(stderr, "WARNING: %s\n", text);
    }
}

int64_t CounterNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// FreeType's verdict on font data: 0 when face 0 opens.
int CheckWithFreeType(const FontFile& data)
{
    FT_Library library = nullptr;
    FT_Error error = FT_Init_FreeType(&library);
    if (error != 0)
    {
        return error;
    }
    FT_Face face = nullptr;
    error = FT_New_Memory_Face(library, data.data(), FT_Long(data.size()), 0, &face);
    if (error == 0)
    {
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return error;
}

// Opens the font file and lets FreeType check it; false (logged once per path) when it cannot be read or
// FreeType rejects it, so a bad file in the preferences never reaches the atlas builder. A missing file is
// not reported when it is one candidate of several.
bool OpenCheckedFont(FontFile& data, const std::string& path, const char* role, bool reportMissing)
{
    if (path.empty() || !data.Open(path))
    {
        if (reportMissing && sReportedFonts.insert(role + path).second)
        {
            LogWarning("ImGui_BgFX: %s '%s' cannot be read; using the built-in font", role, path.c_str());
        }
        return false;
    }
    const int error = CheckWithFreeType(data);
    if (error != 0)
    {
        if (sReportedFonts.insert(role + path).second)
        {
            std::fprintf(stderr, "ImGui_BgFX: FreeType rejected %s '%s' (FT_Error 0x%02x) -- skipping\n", role,
                         path.c_str(), error);
        }
        data = FontFile();
        return false;
    }
    return true;
}

// A font file's data, kept for the atlas; null when it cannot be used.
const FontFile* LoadFontData(const std::string& path)
{
    auto data = std::make_unique<FontFile>();
    if (!OpenCheckedFont(*data, path, "font", true))
    {
        return nullptr;
    }
    sState.fontData.push_back(std::move(data));
    return sState.fontData.back().get();
}

ImFontConfig MakeConfig()
{
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = false;
    return config;
}

ImFont* AddFontFromData(ImFontAtlas& atlas, const FontFile* data, float pixels, const ImWchar* ranges,
                        ImFont* mergeInto)
{
    ImFontConfig config = MakeConfig();
    config.MergeMode = mergeInto != nullptr;
    config.DstFont = mergeInto;
    if (data == nullptr)
    {
        config.SizePixels = pixels;
        return mergeInto != nullptr ? nullptr : atlas.AddFontDefault(&config);
    }
    // The atlas copies font data it does not own, once per font added (the fallback file, about 20 MB,
    // would be copied once per text slot). Added as owned, it is not copied; marked as not owned once added,
    // it is not freed with the atlas: every configuration reads the one mapping.
    config.FontDataOwnedByAtlas = true;
    ImFont* font =
        atlas.AddFontFromMemoryTTF(const_cast<uint8_t*>(data->data()), int(data->size()), pixels, &config, ranges);
    atlas.ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
}

// Adds every slot's font to an empty atlas and, once AddMergedFonts has run, merges the icons (and the
// fallback fonts when asked) into the text slots. Only adds: nothing is rasterised until the atlas builds.
void PopulateAtlas(ImFontAtlas& atlas, ImFont* (&fonts)[ImGui_BgFX::kFontSlots], bool withFallbacks)
{
    for (int slot = 0; slot < ImGui_BgFX::kFontSlots; ++slot)
    {
        const FontSource& source = sState.sources[slot];
        fonts[slot] =
            source.pixels > 0.0f ? AddFontFromData(atlas, source.data, source.pixels, source.ranges, nullptr) : nullptr;
    }
    if (!sState.merged)
    {
        return;
    }
    for (int slot = 0; slot < 5; ++slot)
    {
        ImFont* font = fonts[slot];
        if (font == nullptr)
        {
            continue;
        }
        const float base = sState.sources[slot].baseSize;
        // The product's own icon font (U+E900 to U+E9E3) has no source on this system: only the icon
        // font's glyphs are merged.
        if (sState.iconSolid != nullptr)
        {
            AddFontFromData(atlas, sState.iconSolid, std::trunc(base + 0.5f), kIconRanges, font);
        }
        for (int i = 0; withFallbacks && i < sState.fallbackCount; ++i)
        {
            const Fallback& fallback = sState.fallbacks[i];
            AddFontFromData(atlas, &fallback.data, std::trunc(base * fallback.factor + 0.5f),
                            atlas.GetGlyphRangesJapanese(), font);
        }
    }
}

// Puts the built atlas of the context in a texture of the GPU layer (when it runs), then drops the
// atlas's own copy of the pixels. One byte a pixel: the atlas is coverage only, drawn in white so that
// the vertex colour tints it.
void UploadFontTexture()
{
    ImGuiIO& io = ImGui::GetIO();
    if (Tvr::Gpu::isValid(sState.fontTexture))
    {
        Tvr::Gpu::destroy(sState.fontTexture);
        sState.fontTexture = {};
    }
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    if (pixels == nullptr)
    {
        LogWarning("ImGui_BgFX: the font atlas could not be built");
        return;
    }
    if (Tvr::Gpu::isInitialized())
    {
        const Tvr::Gpu::Caps* caps = Tvr::Gpu::getCaps();
        if (caps != nullptr && (uint32_t(width) > caps->maxTextureSize || uint32_t(height) > caps->maxTextureSize))
        {
            LogWarning("ImGui_BgFX: the font atlas (%d x %d) exceeds the texture limit of %u", width, height,
                       caps->maxTextureSize);
        }
        sState.fontTexture = Tvr::Gpu::createTexture2D(width, height, false, Tvr::Gpu::TextureFormat::WhiteA8, 0,
                                                       pixels, uint32_t(width) * uint32_t(height));
    }
    io.Fonts->SetTexID(Tvr::Gpu::isValid(sState.fontTexture) ? ImGui_BgFX::MakeTextureId(sState.fontTexture.idx)
                                                             : nullptr);
    io.Fonts->ClearTexData();
}

// Waits for a fallback atlas still being built and throws it away.
void CancelFallbackBuild()
{
    if (sFallbackBuild.worker.joinable())
    {
        sFallbackBuild.worker.join();
    }
    if (sFallbackBuild.atlas != nullptr)
    {
        IM_DELETE(sFallbackBuild.atlas);
    }
    sFallbackBuild.atlas = nullptr;
    sFallbackBuild.done.store(false);
}

// While the full atlas is built, a character only its fallback fonts have would show the quick atlas's
// missing-glyph mark for a moment: it keeps its place in the line but draws nothing until the full atlas
// is in (which brings the usual mark back for characters no font has).
void HideMissingGlyphs(ImFontAtlas& atlas)
{
    for (ImFont* font : atlas.Fonts)
    {
        if (const ImFontGlyph* space = font->FindGlyphNoFallback(' '); space != nullptr)
        {
            font->FallbackGlyph = space;
        }
    }
}

// The context's atlas now: built again from the slots' sources without the fallback fonts (quick), and,
// when there are fallback fonts, a full atlas started on the worker.
void RebuildFontTexture()
{
    CancelFallbackBuild();
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    PopulateAtlas(*io.Fonts, sState.fonts, false);
    UploadFontTexture();
    if (!sState.merged || sState.fallbackCount == 0)
    {
        return;
    }
    HideMissingGlyphs(*io.Fonts);
    ImFontAtlas* atlas = IM_NEW(ImFontAtlas)();
    atlas->FontBuilderIO = io.Fonts->FontBuilderIO;
    atlas->FontBuilderFlags = io.Fonts->FontBuilderFlags;
    PopulateAtlas(*atlas, sFallbackBuild.fonts, true);
    sFallbackBuild.atlas = atlas;
    sFallbackBuild.worker = std::thread(
        [atlas]
        {
            unsigned char* pixels = nullptr;
            int width = 0;
            int height = 0;
            atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
            sFallbackBuild.done.store(true, std::memory_order_release);
        });
}

// Between frames: the finished fallback atlas replaces the context's.
void AdoptFallbackAtlas()
{
    sFallbackBuild.worker.join();
    sFallbackBuild.done.store(false);
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* previous = io.Fonts;
    io.Fonts = sFallbackBuild.atlas;
    sFallbackBuild.atlas = nullptr;
    std::copy(std::begin(sFallbackBuild.fonts), std::end(sFallbackBuild.fonts), std::begin(sState.fonts));
    IM_DELETE(previous);
    UploadFontTexture();
}

struct TextSlot
{
    float loadSize;
    float baseSize;
};
// Slots 0-4: regular, mono, small, small bold, large.
constexpr TextSlot kTextSlots[5] = {{17.0f, 16.5f}, {17.0f, 16.5f}, {15.0f, 15.0f}, {15.0f, 15.0f}, {21.0f, 21.45f}};

const std::string& TextSlotFile(int slot)
{
    return slot == ImGui_BgFX::kFontMono        ? sFontFiles.mono
           : slot == ImGui_BgFX::kFontSmallBold ? sFontFiles.bold
                                                : sFontFiles.regular;
}
} // namespace

// [SECTION] Fonts

ImGui_BgFX::FontFiles ImGui_BgFX::DefaultFontFiles()
{
    return {TVR_FONT_REGULAR, TVR_FONT_MONO, TVR_FONT_BOLD, TVR_FONT_ICONS, TVR_FONT_ICONS};
}

std::vector<std::string> ImGui_BgFX::DefaultFallbackFontPaths()
{
    std::vector<std::string> paths;
    if (std::strlen(TVR_FONT_CJK) > 0)
    {
        paths.emplace_back(TVR_FONT_CJK);
    }
    return paths;
}

void ImGui_BgFX::SetFontFiles(const FontFiles& files)
{
    sFontFiles = files;
}

bool ImGui_BgFX::AddFallbackFont(const char* path, float factor)
{
    if (sState.fallbackCount >= kMaxFallbackFonts || path == nullptr)
    {
        return false;
    }
    Fallback& entry = sState.fallbacks[sState.fallbackCount];
    if (!OpenCheckedFont(entry.data, path, "fallback font", false))
    {
        return false;
    }
    entry.factor = factor > 0.0f ? factor : 1.0f;
    ++sState.fallbackCount;
    return true;
}

void ImGui_BgFX::AddMergedFonts()
{
    if (sState.context == nullptr)
    {
        return;
    }
    const FontFile* iconRegular = LoadFontData(sFontFiles.iconRegular);
    if (iconRegular != nullptr)
    {
        sState.sources[kFontIconsRegular] = {iconRegular, 17.0f, 0.0f, kIconRanges};
    }
    sState.iconSolid = LoadFontData(sFontFiles.iconSolid);
    sState.merged = true;
    RebuildFontTexture();
}

void ImGui_BgFX::WaitForFonts()
{
    if (sState.context != nullptr && sFallbackBuild.worker.joinable())
    {
        AdoptFallbackAtlas();
    }
}

ImFont* ImGui_BgFX::GetFont(int32_t slot)
{
    return slot >= 0 && slot < kFontSlots ? sState.fonts[slot] : nullptr;
}

void ImGui_BgFX::PushFont(int32_t slot)
{
    ImGui::PushFont(GetFont(slot));
}

void ImGui_BgFX::PushFontScaled(int32_t slot, float factor)
{
    ImFont* font = GetFont(slot);
    if (font == nullptr)
    {
        ImGui::PushFont(nullptr);
        return;
    }
    // The pushed size is taken from the font's scale at the push; the font itself stays unscaled.
    const float scale = font->Scale;
    font->Scale = factor;
    ImGui::PushFont(font);
    font->Scale = scale;
}

void ImGui_BgFX::LoadFontFile(int32_t slot, const char* path, float size)
{
    if (sState.context == nullptr || path == nullptr || slot < 0 || slot >= kFontSlots)
    {
        return;
    }
    if (ImGui::GetIO().Fonts->Locked)
    {
        LogWarning("ImGui_BgFX: fonts cannot change during a frame");
        return;
    }
    const FontFile* data = LoadFontData(path);
    if (data == nullptr)
    {
        return;
    }
    const float pixels = std::trunc(size + 0.5f);
    sState.sources[slot] = {data, pixels, pixels, kTextRanges};
    RebuildFontTexture();
}

// [SECTION] Life

void ImGui_BgFX::create(float scale)
{
    if (sState.context != nullptr)
    {
        destroy();
    }
    sState.context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "ImGui_BgFX";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DisplayFramebufferScale = ImVec2(scale, scale);
    io.DeltaTime = 1.0f / 60.0f;
    // Docking and its Shift option have no counterpart in this ImGui version.
    io.ConfigDragClickToInputText = true;
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    // The host names the layout file; until then nothing is saved.
    io.IniFilename = nullptr;
    // Keys are Windows virtual-key codes.
    const std::pair<int, int> keyMap[] = {{ImGuiKey_Tab, 0x09},        {ImGuiKey_LeftArrow, 0x25},
                                          {ImGuiKey_RightArrow, 0x27}, {ImGuiKey_UpArrow, 0x26},
                                          {ImGuiKey_DownArrow, 0x28},  {ImGuiKey_PageUp, 0x21},
                                          {ImGuiKey_PageDown, 0x22},   {ImGuiKey_Home, 0x24},
                                          {ImGuiKey_End, 0x23},        {ImGuiKey_Insert, 0x2D},
                                          {ImGuiKey_Delete, 0x2E},     {ImGuiKey_Backspace, 0x08},
                                          {ImGuiKey_Space, 0x20},      {ImGuiKey_Enter, 0x0D},
                                          {ImGuiKey_Escape, 0x1B},     {ImGuiKey_KeyPadEnter, 269},
                                          {ImGuiKey_A, 'A'},           {ImGuiKey_C, 'C'},
                                          {ImGuiKey_V, 'V'},           {ImGuiKey_X, 'X'},
                                          {ImGuiKey_Y, 'Y'},           {ImGuiKey_Z, 'Z'}};
    for (const auto& [key, code] : keyMap)
    {
        io.KeyMap[key] = code;
    }

    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;

    if (Tvr::Gpu::isInitialized())
    {
        using Tvr::Gpu::ShaderStage;
        auto program = [](const char* vertex, const char* fragment, const char* name)
        {
            const auto vs = Tvr::Gpu::createShader(ShaderStage::Vertex, vertex, uint32_t(std::strlen(vertex)), name);
            const auto fs =
                Tvr::Gpu::createShader(ShaderStage::Fragment, fragment, uint32_t(std::strlen(fragment)), name);
            return Tvr::Gpu::createProgram(vs, fs, true);
        };
        sState.imguiProgram = program(kShader_vs_imgui, kShader_fs_imgui, "imgui");
        sState.imageProgram = program(kShader_vs_imgui_image, kShader_fs_imgui_image, "imgui_image");
        sState.lodUniform = Tvr::Gpu::createUniform("u_imageLodEnabled", Tvr::Gpu::UniformType::Vec4);
        sState.samplerUniform = Tvr::Gpu::createUniform("s_tex", Tvr::Gpu::UniformType::Sampler);
    }
    sState.layout.begin()
        .add(Tvr::Gpu::Attrib::Position, 2, Tvr::Gpu::AttribType::Float)
        .add(Tvr::Gpu::Attrib::TexCoord0, 2, Tvr::Gpu::AttribType::Float)
        .add(Tvr::Gpu::Attrib::Color0, 4, Tvr::Gpu::AttribType::Uint8, true)
        .end();

    for (int slot = 0; slot < 5; ++slot)
    {
        const FontFile* data = LoadFontData(TextSlotFile(slot));
        sState.sources[slot] = {data, kTextSlots[slot].loadSize, kTextSlots[slot].baseSize, kTextRanges};
    }
    PopulateAtlas(*io.Fonts, sState.fonts, false);
    ImGui::StyleColorsDark();
    sState.lastCounter = CounterNow();
}

bool ImGui_BgFX::SetScale(float scale)
{
    if (sState.context == nullptr)
    {
        return false;
    }
    ImGuiIO& io = ImGui::GetIO();
    if (std::fabs(scale - io.DisplayFramebufferScale.x) > 0.001f)
    {
        io.DisplayFramebufferScale = ImVec2(scale, scale);
        return true;
    }
    return false;
}

void ImGui_BgFX::destroy()
{
    if (sState.context == nullptr)
    {
        return;
    }
    CancelFallbackBuild();
    if (Tvr::Gpu::isInitialized())
    {
        if (Tvr::Gpu::isValid(sState.fontTexture))
        {
            Tvr::Gpu::destroy(sState.fontTexture);
        }
        if (Tvr::Gpu::isValid(sState.lodUniform))
        {
            Tvr::Gpu::destroy(sState.lodUniform);
        }
        if (Tvr::Gpu::isValid(sState.samplerUniform))
        {
            Tvr::Gpu::destroy(sState.samplerUniform);
        }
        if (Tvr::Gpu::isValid(sState.imguiProgram))
        {
            Tvr::Gpu::destroy(sState.imguiProgram);
        }
        if (Tvr::Gpu::isValid(sState.imageProgram))
        {
            Tvr::Gpu::destroy(sState.imageProgram);
        }
    }
    ImGui::DestroyContext(sState.context);
    sState = State();
}

void ImGui_BgFX::SetSettingsFile(const char* path)
{
    if (sState.context == nullptr)
    {
        return;
    }
    sState.settingsFile = path != nullptr ? path : "";
    ImGui::GetIO().IniFilename = sState.settingsFile.empty() ? nullptr : sState.settingsFile.c_str();
}

bool ImGui_BgFX::IsCreated()
{
    return sState.context != nullptr;
}

uint16_t ImGui_BgFX::GetFontTexture()
{
    return sState.fontTexture.idx;
}

double ImGui_BgFX::GetFrameInterval()
{
    return sState.frameInterval;
}

// [SECTION] Frames and rendering

namespace
{
void ApplyQueuedInput();

void LoadSettingsOnce()
{
    ImGuiContext& context = *ImGui::GetCurrentContext();
    if (context.SettingsLoaded || context.IO.IniFilename == nullptr)
    {
        return;
    }
    // Read here rather than by the first frame: the library's own reader runs past the end of an empty file (one
    // an editor closed before its first frame, or a full disk, leaves behind).
    std::string text;
    if (FILE* file = std::fopen(context.IO.IniFilename, "rb"))
    {
        char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        {
            text.append(buffer, count);
        }
        std::fclose(file);
    }
    // Sets the loaded flag, so the frame does not read the file again; an empty text is an empty layout.
    ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
}
} // namespace

void ImGui_BgFX::BeginFrame(int32_t width, int32_t height, uint16_t view)
{
    if (sState.context == nullptr)
    {
        return;
    }
    const int64_t now = CounterNow();
    sState.frameInterval = double(now - sState.lastCounter) / 1e9;
    sState.lastCounter = now;
    sState.view = view;
    if (sFallbackBuild.done.load(std::memory_order_acquire))
    {
        AdoptFallbackAtlas();
    }
    if (Tvr::Gpu::isInitialized())
    {
        Tvr::Gpu::setViewClear(view, Tvr::Gpu::kClearColor, 0x000000ff, 1.0f, 0);
        Tvr::Gpu::setViewRect(view, 0, 0, width, height);
        Tvr::Gpu::touch(view);
    }
    if (!(sState.frameInterval > 0.0))
    {
        sState.frameInterval = 1.0 / 60.0;
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = float(sState.frameInterval);
    io.DisplaySize = ImVec2(float(std::max(width, 0)) / io.DisplayFramebufferScale.x,
                            float(std::max(height, 0)) / io.DisplayFramebufferScale.y);
    ApplyQueuedInput();
    LoadSettingsOnce();
    ImGui::NewFrame();
    sState.input.FrameRead();
}

void ImGui_BgFX::EndFrame()
{
    if (sState.context == nullptr)
    {
        return;
    }
    ImGui::Render();
    render(ImGui::GetDrawData());
}

void ImGui_BgFX::render(ImDrawData* drawData)
{
    using namespace Tvr::Gpu;
    if (drawData == nullptr || !isInitialized() || !isValid(sState.imguiProgram))
    {
        return;
    }
    const ImVec2 scale = drawData->FramebufferScale;
    const int fbWidth = int(drawData->DisplaySize.x * scale.x);
    const int fbHeight = int(drawData->DisplaySize.y * scale.y);
    if (fbWidth < 1 || fbHeight < 1)
    {
        return;
    }
    const uint16_t view = sState.view;
    setViewName(view, "ImGui");
    setViewMode(view, ViewMode::Sequential);
    const float left = drawData->DisplayPos.x;
    const float top = drawData->DisplayPos.y;
    float projection[16];
    mtxOrtho(projection, left, left + drawData->DisplaySize.x, top + drawData->DisplaySize.y, top, 0.0f, 1000.0f, 0.0f,
             getCaps()->homogeneousDepth);
    setViewTransform(view, nullptr, projection);
    setViewRect(view, 0, 0, fbWidth, fbHeight);

    for (int n = 0; n < drawData->CmdListsCount; ++n)
    {
        const ImDrawList* list = drawData->CmdLists[n];
        const uint32_t vertexCount = uint32_t(list->VtxBuffer.Size);
        const uint32_t indexCount = uint32_t(list->IdxBuffer.Size);
        if (vertexCount == 0 || indexCount == 0)
        {
            continue;
        }
        // Without room for the whole list, this list and the rest of the frame are not drawn.
        if (getAvailTransientVertexBuffer(vertexCount, sState.layout) < vertexCount ||
            getAvailTransientIndexBuffer(indexCount) < indexCount)
        {
            break;
        }
        TransientVertexBuffer vertices;
        TransientIndexBuffer indices;
        if (!allocTransientVertexBuffer(&vertices, vertexCount, sState.layout) ||
            !allocTransientIndexBuffer(&indices, indexCount))
        {
            break;
        }
        std::memcpy(vertices.data, list->VtxBuffer.Data, vertexCount * sizeof(ImDrawVert));
        std::memcpy(indices.data, list->IdxBuffer.Data, indexCount * sizeof(ImDrawIdx));

        for (const ImDrawCmd& cmd : list->CmdBuffer)
        {
            if (cmd.UserCallback != nullptr)
            {
                // The reset marker is not a function; there is no render state of ours to reset.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                {
                    cmd.UserCallback(list, &cmd);
                }
                continue;
            }
            if (cmd.ElemCount == 0)
            {
                continue;
            }
            const uintptr_t id = reinterpret_cast<uintptr_t>(cmd.TextureId);
            const TextureHandle texture{uint16_t(id & 0xFFFF)};
            // A texture that no longer exists draws nothing (rather than whatever was bound before).
            if (!isTextureAlive(texture))
            {
                continue;
            }
            uint64_t state = kStateWriteRgb | kStateWriteA;
            if ((id & kTextureAlphaBlend) != 0)
            {
                state |= stateBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
            }
            ProgramHandle program = sState.imguiProgram;
            const uint32_t mip = uint32_t((id >> kTextureMipShift) & 0xFF);
            if (mip != 0)
            {
                const float lod[4] = {float(mip), 1.0f, 0.0f, 0.0f};
                setUniform(sState.lodUniform, lod);
                program = sState.imageProgram;
            }
            const float x1 = (cmd.ClipRect.x - left) * scale.x;
            const float y1 = (cmd.ClipRect.y - top) * scale.y;
            const float x2 = (cmd.ClipRect.z - left) * scale.x;
            const float y2 = (cmd.ClipRect.w - top) * scale.y;
            if (!(x1 < float(fbWidth) && y1 < float(fbHeight) && x2 >= 0.0f && y2 >= 0.0f))
            {
                continue;
            }
            const int sx = int(std::min(std::max(x1, 0.0f), 65535.0f));
            const int sy = int(std::min(std::max(y1, 0.0f), 65535.0f));
            const float width = std::min(x2, 65535.0f) - float(sx);
            const float height = std::min(y2, 65535.0f) - float(sy);
            if (!(width >= 1.0f && height >= 1.0f))
            {
                continue; // an empty clip rectangle shows nothing
            }
            const int sw = int(width);
            const int sh = int(height);
            setState(state);
            setScissor(sx, sy, sw, sh);
            setTexture(0, sState.samplerUniform, texture);
            setVertexBuffer(0, &vertices, cmd.VtxOffset, vertexCount);
            setIndexBuffer(&indices, cmd.IdxOffset, cmd.ElemCount);
            submit(view, program, 0);
        }
    }
}

// [SECTION] Input

namespace
{
void ApplyKey(bool down, int nativeCode)
{
    ImGuiIO& io = ImGui::GetIO();
    if (nativeCode >= 0 && nativeCode < int(IM_ARRAYSIZE(io.KeysDown)))
    {
        io.KeysDown[nativeCode] = down;
    }
    // Shift, Control, Alt and the Windows keys, with their left and right variants.
    switch (nativeCode)
    {
    case 0x10:
    case 0xA0:
    case 0xA1:
        io.KeyShift = down;
        break;
    case 0x11:
    case 0xA2:
    case 0xA3:
        io.KeyCtrl = down;
        break;
    case 0x12:
    case 0xA4:
    case 0xA5:
        io.KeyAlt = down;
        break;
    case 0x5B:
    case 0x5C:
        io.KeySuper = down;
        break;
    default:
        break;
    }
}

void ApplyInterfaceEvent(const InterfaceEvent& event)
{
    ImGuiIO& io = ImGui::GetIO();
    switch (event.kind)
    {
    case InterfaceEvent::Kind::MousePos:
        io.MousePos = ImVec2(event.x, event.y);
        break;
    case InterfaceEvent::Kind::MouseButton:
        io.MouseDown[event.code] = event.down;
        if (event.down && event.clicks >= 2)
        {
            // The interface counts a double click by its own frame times, which a long frame (a busy machine)
            // or a press held back a frame by the queue outlasts: the window system counted the presses when
            // they came, so the last click is taken as just now.
            io.MouseClickedTime[event.code] = ImGui::GetTime() + double(io.DeltaTime);
        }
        break;
    case InterfaceEvent::Kind::MouseWheel:
        io.MouseWheelH += event.x;
        io.MouseWheel += event.y;
        break;
    case InterfaceEvent::Kind::Key:
        ApplyKey(event.down, event.code);
        break;
    case InterfaceEvent::Kind::Text:
        io.AddInputCharactersUTF8(event.text.c_str());
        break;
    case InterfaceEvent::Kind::Focus:
        io.AddFocusEvent(event.down);
        break;
    }
}

// Before a frame reads its input: what of the queue may reach it.
void ApplyQueuedInput()
{
    const ImGuiIO& io = ImGui::GetIO();
    sState.input.Drain([&io](int channel)
                       { return channel < kKeyChannel ? io.MouseDown[channel] : io.KeysDown[channel - kKeyChannel]; },
                       &ApplyInterfaceEvent);
}

using InterfaceQueue = InputTransitionQueue<InterfaceEvent>;

void QueueInterfaceEvent(const InterfaceEvent& event, const InterfaceQueue::Transition& transition = {})
{
    if (sState.context != nullptr)
    {
        sState.input.Push(event, transition);
    }
}
} // namespace

bool ImGui_BgFX::IsModifierKey(int nativeCode)
{
    return (nativeCode >= 0x10 && nativeCode <= 0x12) || (nativeCode >= 0xA0 && nativeCode <= 0xA5) ||
           nativeCode == 0x5B || nativeCode == 0x5C;
}

namespace
{
// Keys whose press only types (letters, digits, punctuation, the space bar, the keypad's digits and signs).
bool IsTypingCode(int nativeCode)
{
    return (nativeCode >= '0' && nativeCode <= '9') || (nativeCode >= 'A' && nativeCode <= 'Z') || nativeCode == 0x20 ||
           (nativeCode >= 0x60 && nativeCode <= 0x6F && nativeCode != 0x6C) ||
           (nativeCode >= 0xBA && nativeCode <= 0xC0) || (nativeCode >= 0xDB && nativeCode <= 0xDF) ||
           nativeCode == 0xE2;
}

// Control, Alt or a Windows key held (as queued): a typing key then is a shortcut. Shift only changes
// what is typed.
bool CommandModifierQueued()
{
    return std::any_of(sState.queuedModifiers.begin(), sState.queuedModifiers.end(),
                       [](int code) { return !(code == 0x10 || code == 0xA0 || code == 0xA1); });
}
} // namespace

void ImGui_BgFX::AddKeyEvent(int /*key*/, bool down, int nativeCode, bool together)
{
    if (nativeCode < 0 || nativeCode >= int(IM_ARRAYSIZE(ImGuiIO::KeysDown)))
    {
        return;
    }
    InterfaceEvent event;
    event.kind = InterfaceEvent::Kind::Key;
    event.down = down;
    event.code = nativeCode;
    InterfaceQueue::Transition transition{kKeyChannel + nativeCode, down};
    // Keys pressed for a text field between frames are applied as they come.
    if (!together)
    {
        if (IsModifierKey(nativeCode))
        {
            // The shortcuts read a key's release with the modifiers held then: a quick Ctrl+S still has
            // Control down when the S goes up.
            transition.kinds = kModifierKind;
            transition.waitsAfter = kButtonKind | kWheelKind | kTypingKeyKind | kCommandKeyKind;
            auto& held = sState.queuedModifiers;
            held.erase(std::remove(held.begin(), held.end(), nativeCode), held.end());
            if (down)
            {
                held.push_back(nativeCode);
            }
        }
        else if (IsTypingCode(nativeCode) && !CommandModifierQueued())
        {
            transition.kinds = kTypingKeyKind;
            transition.passes = kTypingKeyKind | kTextKind;
        }
        else
        {
            transition.kinds = kCommandKeyKind;
            transition.waitsAfter = kCommandKeyKind | kTextKind | kButtonKind;
        }
    }
    QueueInterfaceEvent(event, transition);
}

void ImGui_BgFX::AddMousePosEvent(float x, float y)
{
    // A place the pointer is at already changes nothing: it holds no press back.
    if (sState.context == nullptr || (sState.queuedPointer && x == sState.queuedX && y == sState.queuedY))
    {
        return;
    }
    sState.queuedPointer = true;
    sState.queuedX = x;
    sState.queuedY = y;
    InterfaceEvent event;
    event.kind = InterfaceEvent::Kind::MousePos;
    event.x = x;
    event.y = y;
    QueueInterfaceEvent(event, {InterfaceQueue::kNoChannel, false, kMoveKind, kButtonKind | kWheelKind});
}

void ImGui_BgFX::AddMouseButtonEvent(int button, bool down, int clicks)
{
    if (button < 0 || button >= int(IM_ARRAYSIZE(ImGuiIO::MouseDown)))
    {
        return;
    }
    InterfaceEvent event;
    event.kind = InterfaceEvent::Kind::MouseButton;
    event.down = down;
    event.code = button;
    event.clicks = clicks;
    QueueInterfaceEvent(event, {button, down, kButtonKind, kMoveKind | kCommandKeyKind | kTextKind});
}

void ImGui_BgFX::AddMouseWheelEvent(float x, float y)
{
    InterfaceEvent event;
    event.kind = InterfaceEvent::Kind::MouseWheel;
    event.x = x;
    event.y = y;
    QueueInterfaceEvent(event, {InterfaceQueue::kNoChannel, false, kWheelKind});
}

void ImGui_BgFX::AddInputCharactersUTF8(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    InterfaceEvent event;
    event.kind = InterfaceEvent::Kind::Text;
    event.text = text;
    QueueInterfaceEvent(event, {InterfaceQueue::kNoChannel, false, kTextKind, kCommandKeyKind | kButtonKind,
                                kTypingKeyKind | kModifierKind});
}

void ImGui_BgFX::AddFocusEvent(bool focused)
{
    InterfaceEvent event;
    event.kind = InterfaceEvent::Kind::Focus;
    event.down = focused;
    // The interface lets go of every key when the focus goes.
    sState.queuedModifiers.clear();
    QueueInterfaceEvent(event);
}

bool ImGui_BgFX::HasQueuedInput()
{
    return !sState.input.Empty();
}

int64_t ImGui_BgFX::NextFrameWanted()
{
    if (sState.context == nullptr)
    {
        return -1;
    }
    const ImGuiContext& g = *sState.context;
    const ImGuiIO& io = g.IO;
    if (g.ActiveId != 0 && g.ActiveId != g.InputTextState.ID)
    {
        return 0;
    }
    if (g.DragDropActive || g.MovingWindow != nullptr)
    {
        return 0;
    }
    for (const bool down : io.MouseDown)
    {
        if (down)
        {
            return 0;
        }
    }
    for (const bool down : io.KeysDown)
    {
        if (down)
        {
            return 0;
        }
    }
    if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID && io.ConfigInputTextCursorBlink)
    {
        // The caret shows for 0.8 s of every 1.2 s (as the text field draws it).
        const float phase = std::fmod(std::max(g.InputTextState.CursorAnim, 0.0f), 1.20f);
        const float seconds = phase <= 0.80f ? 0.80f - phase : 1.20f - phase;
        return static_cast<int64_t>(std::max(seconds, 0.001f) * 1e9f);
    }
    return -1;
}
