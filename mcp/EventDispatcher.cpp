/*
 * Passes event texts from senders to a sink through a queue guarded by one mutex. send_event
 * appends and wakes the waiters; wait_event sleeps on the same condition, takes the whole queue in
 * one go and writes it with the lock released, so a slow client does not hold up senders. close
 * sets a flag that nothing here resets and that ends both waits.
 */
#include "mcp/EventDispatcher.h"

#include <vector>

namespace mcp
{
event_dispatcher::event_dispatcher() : mLastActivity(Clock::now()) {}

bool event_dispatcher::send_event(const std::string& text)
{
    if (mClosed || text.empty())
    {
        return false;
    }
    try
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Tested again under the lock, since close may have come after the first test.
            if (mClosed)
            {
                return false;
            }
            mQueue.push_back(text);
        }
        // All: the session thread sleeps on the same condition and must not take the writer's wake-up.
        mCondition.notify_all();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool event_dispatcher::wait_event(const Sink& sink, std::chrono::milliseconds timeout)
{
    if (!sink || mClosed)
    {
        return false;
    }
    std::vector<std::string> texts;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mCondition.wait_for(lock, timeout, [this] { return !mQueue.empty() || mClosed; });
        if (mClosed)
        {
            return false;
        }
        if (mQueue.empty())
        {
            return true;
        }
        texts.assign(std::make_move_iterator(mQueue.begin()), std::make_move_iterator(mQueue.end()));
        mQueue.clear();
    }
    try
    {
        for (const std::string& text : texts)
        {
            if (!sink(text))
            {
                // close locks mMutex itself, so it can only be called here, after the scope above
                // has released it. The texts taken but not yet written are dropped.
                close();
                return false;
            }
        }
    }
    catch (...)
    {
        close();
        return false;
    }
    return true;
}

bool event_dispatcher::wait_closed_for(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mCondition.wait_for(lock, duration, [this] { return mClosed.load(); });
}

void event_dispatcher::close()
{
    // Only the first call gets through, so a repeated close wakes nobody.
    if (!mClosed.exchange(true))
    {
        // Taken so that a waiter between its test and its wait cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mMutex);
        mCondition.notify_all();
    }
}

void event_dispatcher::update_activity()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLastActivity = Clock::now();
}

event_dispatcher::Clock::time_point event_dispatcher::last_activity()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLastActivity;
}
} // namespace mcp
