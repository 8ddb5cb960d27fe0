#pragma once
// Input events in arrival order, for a reader that looks at buttons and keys as held or not once per frame
// (the engine's input frame, the editor's interface): a press and its release that both come before the
// next frame (a quick click, a tap, a synthetic click, a frame that took long) would cancel out. The queue
// keeps them apart: each button or key (a channel) changes at most once per frame, and an event that would
// change one a second time waits, with everything that came after it, for the next frame. A reader that
// reads some channels together (a shortcut: its key released while the modifiers are still held) puts
// them in one group, whose channels then change one per frame.
// One thread only (the one that reads the frames).

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

template <class Event> class InputTransitionQueue
{
public:
    static constexpr int kNoChannel = -1;
    static constexpr int kNoGroup = -1;

    struct Transition
    {
        // The button or key the event sets to `held`; kNoChannel for an event that sets none (a move,
        // typed text).
        int channel = kNoChannel;
        bool held = false;
        // At most one channel of the group changes per frame.
        int group = kNoGroup;
        // The event waits for the next frame once anything changed in this one (a pointer move after a
        // press: the press is seen where it happened).
        bool waitsAfterChange = false;
    };

    void Push(const Event& event, const Transition& transition = Transition())
    {
        mQueue.push_back(Entry{event, transition});
    }

    // Hands this frame's events to apply, oldest first, up to the first that has to wait. isHeld(channel)
    // is the reader's state of a channel now; an event that leaves its channel as it is (a key repeat)
    // never waits.
    template <class IsHeld, class Apply> void Drain(IsHeld isHeld, Apply apply)
    {
        while (!mQueue.empty())
        {
            const Entry& entry = mQueue.front();
            const Transition& change = entry.transition;
            if (change.waitsAfterChange && !mChanged.empty())
            {
                return;
            }
            if (change.channel != kNoChannel && isHeld(change.channel) != change.held)
            {
                if (Contains(mChanged, change.channel) ||
                    (change.group != kNoGroup && Contains(mChangedGroups, change.group)))
                {
                    return;
                }
                mChanged.push_back(change.channel);
                if (change.group != kNoGroup)
                {
                    mChangedGroups.push_back(change.group);
                }
            }
            apply(entry.event);
            mQueue.pop_front();
        }
    }

    // The reader has taken this frame's input: every channel may change once more.
    void FrameRead()
    {
        mChanged.clear();
        mChangedGroups.clear();
    }

    bool Empty() const { return mQueue.empty(); }
    size_t Size() const { return mQueue.size(); }
    void Clear()
    {
        mQueue.clear();
        FrameRead();
    }

private:
    struct Entry
    {
        Event event;
        Transition transition;
    };
    static bool Contains(const std::vector<int>& list, int value)
    {
        return std::find(list.begin(), list.end(), value) != list.end();
    }
    std::deque<Entry> mQueue;
    // Channels and groups changed since the last FrameRead.
    std::vector<int> mChanged;
    std::vector<int> mChangedGroups;
};
