#include "mcp/ToolTaskQueue.h"

#include "editor/shell/Alert.h"
#include "editor/windows/FramePacer.h"
#include "engine/app/FileProblems.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"

namespace
{
const char kShuttingDown[] = "Server is shutting down";
}

const char kWrongArgumentShape[] =
    "USER_ERROR: An argument does not have the type or form the tool expects.\nFix: check the arguments against "
    "the tool's input schema in tools/list.";

ToolTaskQueue& ToolTaskQueue::Get()
{
    static ToolTaskQueue queue;
    return queue;
}

McpJson ToolTaskQueue::RunOnEditorThread(std::function<McpJson()> call, std::vector<std::string>* alerts)
{
    ToolTask task;
    task.call = std::move(call);
    std::unique_lock<std::mutex> lock(mMutex);
    if (mShuttingDown)
    {
        throw mcp::mcp_exception(McpErrorCode::kInternalError, kShuttingDown);
    }
    mPending.push_back(&task);
    // The editor's loop may be asleep waiting for input: the call must not wait for it.
    FramePacer::Wake();
    // The predicate is tested under the lock that RunQueuedCalls sets done under: an answer that is ready
    // before this wait begins is taken at once, and none can be missed.
    mWake.wait(lock, [&task] { return task.done; });
    lock.unlock();
    if (task.failed)
    {
        throw mcp::mcp_exception(task.code, task.message);
    }
    if (alerts != nullptr)
    {
        *alerts = std::move(task.alerts);
    }
    return std::move(task.result);
}

namespace
{
// The call's changes stay; only its result is replaced, so that the caller learns which files kept their
// damaged content instead of what it wrote.
void FailForDamagedFiles(ToolTask& task, const std::vector<std::string>& refused)
{
    std::string files;
    for (const std::string& each : refused)
    {
        files += (files.empty() ? "" : "; ") + each;
    }
    task.failed = true;
    task.code = McpErrorCode::kInvalidParams;
    task.message = std::string(ToolErrorCategoryName(kToolStateError)) + ": " + files +
                   ": not written over.\nWhy: What was read of a damaged file is only part of it, and writing it would "
                   "lose the rest; a tool cannot be asked whether to. Everything else in this call was applied.\nFix: "
                   "Restore the file (from a copy or version control) and reopen the project, or save in the "
                   "editor's window, which asks whether to write what was read over it.";
}
} // namespace

void ToolTaskQueue::RunQueuedCalls()
{
    std::vector<ToolTask*> taken;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        taken.swap(mPending);
    }
    for (ToolTask* task : taken)
    {
        // The task is off the queue: only this thread touches its fields until done is set. A tool has no
        // one to answer a question: a write over a damaged file during the call is refused, and said below.
        Tvr::HoldBackDamagedFileQuestions(true);
        Tvr::TakeDamagedFileRefusals();
        // Nor can it see or dismiss an alert: what one would say goes into the answer.
        HoldAlerts(true);
        TakeHeldAlerts();
        try
        {
            task->result = task->call();
        }
        catch (const mcp::mcp_exception& e)
        {
            task->failed = true;
            task->code = e.code();
            task->message = CategorizeToolErrorMessage(e.code(), e.what());
        }
        catch (const McpJson::exception&)
        {
            // A value of a form the handler did not expect; the JSON library's text names only its internals.
            task->failed = true;
            task->code = McpErrorCode::kInvalidParams;
            task->message = kWrongArgumentShape;
        }
        catch (const std::exception& e)
        {
            task->failed = true;
            task->code = McpErrorCode::kInternalError;
            task->message = CategorizeToolErrorMessage(McpErrorCode::kInternalError, e.what());
        }
        catch (...)
        {
            // Whatever was thrown, the waiter must not be left waiting.
            task->failed = true;
            task->code = McpErrorCode::kInternalError;
            task->message = CategorizeToolErrorMessage(McpErrorCode::kInternalError, "Unknown error");
        }
        Tvr::HoldBackDamagedFileQuestions(false);
        task->alerts = TakeHeldAlerts();
        HoldAlerts(false);
        const std::vector<std::string> refused = Tvr::TakeDamagedFileRefusals();
        // A write refused over a damaged file is the reason the call's save is not done, whatever the
        // call then said of its save ("could not be written"): the answer names the file.
        if (!refused.empty())
        {
            FailForDamagedFiles(*task, refused);
        }
        if (task->failed)
        {
            for (const std::string& alert : task->alerts)
            {
                if (task->message.find(alert) == std::string::npos)
                {
                    task->message += "\nThe editor said: " + alert;
                }
            }
            task->alerts.clear();
        }
        {
            std::lock_guard<std::mutex> lock(mMutex);
            task->done = true;
        }
        mWake.notify_all();
    }
}

void ToolTaskQueue::BeginShutdown()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mShuttingDown = true;
        for (ToolTask* task : mPending)
        {
            task->failed = true;
            task->code = McpErrorCode::kInternalError;
            task->message = kShuttingDown;
            task->done = true;
        }
        mPending.clear();
    }
    mWake.notify_all();
}

void ToolTaskQueue::EndShutdown()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mShuttingDown = false;
}

size_t ToolTaskQueue::PendingCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPending.size();
}

const char* ToolErrorCategoryName(int32_t category)
{
    switch (category)
    {
    case kToolStateError:
        return "STATE_ERROR";
    case kToolUnsupported:
        return "UNSUPPORTED";
    case kToolInternalError:
        return "INTERNAL_ERROR";
    default:
        return "USER_ERROR";
    }
}

bool HasToolErrorCategory(const std::string& message)
{
    for (const char* prefix : {"USER_ERROR:", "STATE_ERROR:", "UNSUPPORTED:", "INTERNAL_ERROR:"})
    {
        if (message.rfind(prefix, 0) == 0)
        {
            return true;
        }
    }
    return false;
}

std::string CategorizeToolErrorMessage(int32_t code, const std::string& message)
{
    if (HasToolErrorCategory(message))
    {
        return message;
    }
    return (code == McpErrorCode::kInternalError ? "INTERNAL_ERROR: " : "USER_ERROR: ") + message;
}

void ThrowToolError(int32_t category, const std::string& message, const std::string& why, const std::string& fix)
{
    std::string text = std::string(ToolErrorCategoryName(category)) + ": " + message;
    if (!why.empty())
    {
        text += "\nWhy: " + why;
    }
    if (!fix.empty())
    {
        text += "\nFix: " + fix;
    }
    throw mcp::mcp_exception(
        category == kToolInternalError ? McpErrorCode::kInternalError : McpErrorCode::kInvalidParams, text);
}

void ThrowToolErrorPlain(int32_t category, const std::string& message)
{
    ThrowToolError(category, message, "", "");
}

McpJson RunOnEditorThread(std::function<McpJson()> call, std::vector<std::string>* alerts)
{
    return ToolTaskQueue::Get().RunOnEditorThread(std::move(call), alerts);
}
