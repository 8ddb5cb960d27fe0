#pragma once
// A session's queue of complete event texts, shared by the session table, the session's thread, the stream
// writer and the tasks answering its requests. Once closed it accepts nothing and wakes every waiter.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace mcp
{
class event_dispatcher
{
public:
    using Clock = std::chrono::steady_clock;
    // Writes one event text to the client; false when the client has gone.
    using Sink = std::function<bool(const std::string& text)>;

    event_dispatcher();

    // False when closed or the text is empty.
    bool send_event(const std::string& text);
    // Waits up to the time-out for queued events and writes them all. True also when the time-out passed
    // with nothing queued; false when closed, without a sink, or when a write failed (which closes it).
    bool wait_event(const Sink& sink, std::chrono::milliseconds timeout);
    // True when the dispatcher was closed within the wait (the session thread's interruptible sleep).
    bool wait_closed_for(std::chrono::milliseconds duration);
    void close();
    bool is_closed() const { return mClosed; }
    void update_activity();
    Clock::time_point last_activity();
    // Calls of the session's client being answered (or queued): while any is, the session is in use however
    // long ago it was last stamped.
    void begin_call() { ++mCalls; }
    void end_call() { --mCalls; }
    bool in_call() const { return mCalls > 0; }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    std::deque<std::string> mQueue;
    std::atomic<bool> mClosed{false};
    Clock::time_point mLastActivity;
    std::atomic<int> mCalls{0};
};
} // namespace mcp
