// The screenshot tool: a PNG of the picture the Stage pane shows, once the editor's host has read it back.
// It runs on the server's thread that took the call (registered without the editor-thread wrapper), asks
// the editor thread for the capture, and waits on a condition of its own for the host to deliver the
// frame's pixels. Calls from several sessions are served one after another: the host reads back one
// picture at a time, and each call waits for its own.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/ToolTaskQueue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
struct ScreenshotState
{
    // Held for a whole call; the mutex below only guards the delivery.
    std::mutex turn;
    std::mutex mutex;
    std::condition_variable delivered;
    bool ready = false;
    bool failed = false;
    std::string base64;
    std::chrono::milliseconds timeout{10000};
};

ScreenshotState& State()
{
    static ScreenshotState state;
    return state;
}

std::string Base64(const uint8_t* bytes, size_t size)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3)
    {
        const uint32_t a = bytes[i];
        const uint32_t b = i + 1 < size ? bytes[i + 1] : 0;
        const uint32_t c = i + 2 < size ? bytes[i + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        text += kAlphabet[(triple >> 18) & 63];
        text += kAlphabet[(triple >> 12) & 63];
        text += i + 1 < size ? kAlphabet[(triple >> 6) & 63] : '=';
        text += i + 2 < size ? kAlphabet[triple & 63] : '=';
    }
    return text;
}

void ReceiveToolScreenshot(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels)
{
    uint8_t* png = nullptr;
    int32_t size = 0;
    // No pixels (the host could not read the stage back) is a failure, never an empty picture.
    const bool encoded = pixels != nullptr && width > 0 && height > 0 &&
                         Tvr::EncodePixelsAsPng(pixels, width, height, channels, &png, size) && png != nullptr &&
                         size > 0;
    ScreenshotState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.failed = !encoded;
        state.base64 = encoded ? Base64(png, static_cast<size_t>(size)) : std::string();
        state.ready = true;
    }
    if (png != nullptr)
    {
        Tvr::FreePng(png);
    }
    state.delivered.notify_all();
}

McpJson RequestToolScreenshot()
{
    ScreenshotState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.ready = false;
        state.failed = false;
        state.base64.clear();
    }
    EditorShell::Get().CaptureNextFrame(&ReceiveToolScreenshot);
    return TextContent("screenshot requested");
}

McpJson TakeScreenshotTool(const McpJson&, const std::string&)
{
    ScreenshotState& state = State();
    std::lock_guard<std::mutex> turn(state.turn);
    // The request is made, and the state cleared, on the editor thread, which also delivers: a picture of
    // an earlier call that ran out of time cannot be taken for this one's.
    RunOnEditorThread([] { return RequestToolScreenshot(); });
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.delivered.wait_for(lock, state.timeout, [&] { return state.ready; }))
    {
        const long long waited = static_cast<long long>(state.timeout.count());
        const std::string limit =
            waited % 1000 == 0 ? std::to_string(waited / 1000) + " s" : std::to_string(waited) + " ms";
        ThrowToolError(kToolInternalError, "No picture of the stage arrived within " + limit + ".",
                       "The editor draws the stage and reads it back in its own frames; none came in that time.",
                       "Call take_screenshot again; if it keeps failing, the editor's window may not be drawing "
                       "(see get_log).");
    }
    if (state.failed)
    {
        ThrowToolErrorPlain(kToolInternalError, "The stage's picture could not be read back or encoded as PNG.");
    }
    McpJson item = McpJson::object();
    item["type"] = "image";
    item["data"] = std::move(state.base64);
    item["mimeType"] = "image/png";
    state.base64.clear();
    return McpJson::array({std::move(item)});
}
} // namespace

void SetScreenshotTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().timeout = timeout;
}

void RegisterScreenshotTool(McpProtocolServer& server)
{
    server.registerTool(McpToolSchemaBuilder("take_screenshot")
                            .setDescription("Capture a screenshot and return it as an image. Captures the running game "
                                            "while in play mode, and the editor stage otherwise. Useful for visually "
                                            "verifying scene layout, object positions, and overall appearance.")
                            .build(),
                        &TakeScreenshotTool);
}
