#pragma once
// Tool calls cross from the server's threads to the editor thread here: a caller queues a ToolTask that
// lives in its own frame and sleeps until the editor's per-frame pump has run it. One mutex and one
// condition variable for the whole process; every wake-up is broadcast and each waiter checks its own task.

#include "mcp/McpJson.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct ToolTask
{
    std::function<McpJson()> call;
    McpJson result;
    bool done = false;
    bool failed = false;
    std::string message;
    int32_t code = 0;
    // What alerts the editor raised during a call that succeeded (see HoldAlerts); a failed call's are in
    // its message.
    std::vector<std::string> alerts;
};

class ToolTaskQueue
{
public:
    static ToolTaskQueue& Get();

    // Server threads only (the editor thread would wait for itself). Returns the call's result once the
    // pump has run it, without time-out; throws mcp::mcp_exception when it failed or the server is stopping.
    // The texts of the alerts the editor raised during a call that succeeded go to alerts when given.
    McpJson RunOnEditorThread(std::function<McpJson()> call, std::vector<std::string>* alerts = nullptr);
    // Editor thread: runs every call queued when it starts, oldest first; calls queued meanwhile wait for
    // the next frame. No call opens an alert: a failed call's answer ends with what the alert would say.
    void RunQueuedCalls();
    // Fails every queued call with "Server is shutting down" and refuses new ones until EndShutdown.
    void BeginShutdown();
    void EndShutdown();
    size_t PendingCount();

private:
    std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<ToolTask*> mPending;
    bool mShuttingDown = false;
};

// The categories of a tool error: the text begins with the name, the code is -32603 for INTERNAL_ERROR
// and -32602 for the others.
enum ToolErrorCategory : int32_t
{
    kToolUserError = 0,
    kToolStateError = 1,
    kToolUnsupported = 2,
    kToolInternalError = 3,
};
const char* ToolErrorCategoryName(int32_t category);
bool HasToolErrorCategory(const std::string& message);
// A categorized text unchanged; otherwise "INTERNAL_ERROR: " (code -32603) or "USER_ERROR: " in front.
// The text of a call that failed on a value of a form its handler did not expect.
extern const char kWrongArgumentShape[];
std::string CategorizeToolErrorMessage(int32_t code, const std::string& message);
[[noreturn]] void ThrowToolError(int32_t category, const std::string& message, const std::string& why,
                                 const std::string& fix);
[[noreturn]] void ThrowToolErrorPlain(int32_t category, const std::string& message);
// ToolTaskQueue::Get().RunOnEditorThread.
McpJson RunOnEditorThread(std::function<McpJson()> call, std::vector<std::string>* alerts = nullptr);
