#pragma once
// Input events in arrival order, for a reader that looks at buttons and keys as held or not once per frame
// (the engine's input frame, the editor's interface): a press and its release that both come before the
// next frame (a quick click, a tap, a synthetic click, a frame that took long) would cancel out. The queue
// keeps them apart: each button or key (a channel) changes at most once per frame, and an event that would
// change one a second time waits for the next frame. Everything else that came in one frame is handed over
// in that frame, unless the reader's meaning depends on the order: the reader names what each event is (its
// kinds) and after which kinds it waits for the next frame (a press after a pointer move: the pointer is seen
// at the new place first; a modifier after a key: the key keeps the modifiers it was pressed with).
// An event that waits holds back the events after it, except those that may pass it (typed characters past
// the releases of the keys that typed them), so several characters typed within one frame all arrive in it.
// One thread only (the one that reads the frames).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

template <class Event> class InputTransitionQueue
{
public:
    static constexpr int kNoChannel = -1;

    struct Transition
    {
        // The button or key the event sets to `held`; kNoChannel for an event that sets none (a move,
        // typed text).
        int channel = kNoChannel;
        bool held = false;
        // What the event is, as bits the reader defines; 0: nothing that other events' rules look at, and
        // nothing may pass it while it waits.
        uint32_t kinds = 0;
        // The event waits for the next frame once an event of one of these kinds was applied in this one.
        uint32_t waitsAfter = 0;
        // The event may go ahead of waiting events of these kinds only (on another channel than its own).
        uint32_t passes = 0;
    };

    void Push(const Event& event, const Transition& transition = Transition())
    {
        mQueue.push_back(Entry{event, transition});
    }

    // Hands this frame's events to apply, oldest first: all but those that have to wait and those they hold
    // back. isHeld(channel) is the reader's state of a channel now; an event that leaves its channel as it is
    // (a key repeat) waits only behind an event it may not pass, and counts as nothing applied.
    template <class IsHeld, class Apply> void Drain(IsHeld isHeld, Apply apply)
    {
        std::vector<Transition> waiting;
        for (auto it = mQueue.begin(); it != mQueue.end();)
        {
            const Transition& change = it->transition;
            const bool blocked = std::any_of(waiting.begin(), waiting.end(),
                                             [&change](const Transition& held) { return !MayPass(change, held); });
            const bool changes = change.channel == kNoChannel || isHeld(change.channel) != change.held;
            const bool waits = changes && ((change.channel != kNoChannel && Contains(mChanged, change.channel)) ||
                                           (change.waitsAfter & mAppliedKinds) != 0);
            if (blocked || waits)
            {
                waiting.push_back(change);
                ++it;
                continue;
            }
            if (changes)
            {
                if (change.channel != kNoChannel)
                {
                    mChanged.push_back(change.channel);
                }
                mAppliedKinds |= change.kinds;
            }
            apply(it->event);
            it = mQueue.erase(it);
        }
    }

    // The reader has taken this frame's input: every channel may change once more.
    void FrameRead()
    {
        mChanged.clear();
        mAppliedKinds = 0;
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
    static bool MayPass(const Transition& later, const Transition& held)
    {
        const bool sameChannel = later.channel != kNoChannel && later.channel == held.channel;
        return held.kinds != 0 && (held.kinds & ~later.passes) == 0 && !sameChannel;
    }
    std::deque<Entry> mQueue;
    // Channels changed and kinds applied since the last FrameRead.
    std::vector<int> mChanged;
    uint32_t mAppliedKinds = 0;
};
