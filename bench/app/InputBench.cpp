// Feeding 10,000 key and mouse events to an input manager, with the end of a frame and a few key
// queries after every 100 of them, against writing the same bits into plain arrays. Both fold the held
// keys, the primary button and the pointer position into a checksum after every frame; the stream ends
// with everything released and the pointer at the origin, so every iteration adds the same amount.
#include "engine/core/ObjectTracker.h"
#include "engine/game/InputManager.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr int kEvents = 10000;
constexpr int kEventsPerFrame = 100;

// The order matters: the generator draws a number from 0 to 4 and casts it to a Kind, so the five
// input kinds have to come first. EndFrame stays outside that range because it is placed at fixed
// intervals, not at random.
enum class Kind : uint8_t
{
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMove,
    EndFrame,
};

struct InputEvent
{
    Kind kind;
    // The key index for key events, the button index for button events, and 0 for the rest.
    int value;
    float x;
    float y;
};

// The stream is built on the first call and shared by both benchmarks, which fetch it before their
// timed loops. The fixed seed makes it the same on each run of a given build.
const std::vector<InputEvent>& Events()
{
    static const std::vector<InputEvent> sEvents = []
    {
        std::vector<InputEvent> events;
        std::mt19937 random(108);
        std::uniform_int_distribution<int> kind(0, 4);
        std::uniform_int_distribution<int> key(0, Tvr::InputManager::kKeyCount - 1);
        std::uniform_int_distribution<int> button(0, Tvr::InputManager::kMouseButtonCount - 1);
        std::uniform_int_distribution<int> coordinate(0, 1023);
        for (int i = 0; i < kEvents; ++i)
        {
            const Kind k = static_cast<Kind>(kind(random));
            const bool isKey = k == Kind::KeyDown || k == Kind::KeyUp;
            const bool isButton = k == Kind::MouseDown || k == Kind::MouseUp;
            // Elements of a braced list are evaluated left to right, so the value is drawn before
            // x and y and the stream stays reproducible. Key events get coordinates too, though
            // neither side reads them.
            events.push_back({k, isKey ? key(random) : (isButton ? button(random) : 0),
                              static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random))});
            // Frames end after events 100, 200 and so on up to 10,000, which makes 100 of them;
            // the closing one below is the 101st.
            if ((i + 1) % kEventsPerFrame == 0)
            {
                events.push_back({Kind::EndFrame, 0, 0, 0});
            }
        }
        // Releases each key and button whether or not it is held, so what the random part left
        // down need not be known. Both benchmarks carry their input state from one iteration into
        // the next and rely on this reset for equal sums.
        for (int k = 0; k < Tvr::InputManager::kKeyCount; ++k)
        {
            events.push_back({Kind::KeyUp, k, 0, 0});
        }
        for (int b = 0; b < Tvr::InputManager::kMouseButtonCount; ++b)
        {
            events.push_back({Kind::MouseUp, b, 0, 0});
        }
        events.push_back({Kind::MouseMove, 0, 0, 0});
        // This last frame end also records that no key was held, so the first frame of the next
        // iteration counts its presses as the first iteration did.
        events.push_back({Kind::EndFrame, 0, 0, 0});
        return events;
    }();
    return sEvents;
}

// Multiplying by 31 makes the result depend on the order of the frames; overflow wraps, as
// unsigned arithmetic does. With sum 2, keys 5, the primary button held, the pointer at (3, 4) and
// one press, it gives 62 + 5 + 1 + 7 + 1 = 76. The coordinates must not be negative, since x + y
// is converted to an unsigned number.
uint64_t Fold(uint64_t sum, uint64_t keys, bool primary, float x, float y, int pressed)
{
    return sum * 31 + keys + (primary ? 1 : 0) + static_cast<uint64_t>(x + y) + static_cast<uint64_t>(pressed);
}

constexpr std::array<Tvr::Keycode, 4> kQueried = {Tvr::Keycode::A, Tvr::Keycode::Space, Tvr::Keycode::Return,
                                                  Tvr::Keycode::Escape};

struct PlainInput
{
    // One bit per key index, so an index has to stay below 64.
    uint64_t keys = 0;
    uint64_t keysBefore = 0;
    // Indexed directly by an event's value, so kMouseButtonCount may not exceed the three entries.
    std::array<bool, 3> buttons{};
    std::array<bool, 3> buttonsBefore{};
    float x = 0;
    float y = 0;
};

void InputEventsBaseline(benchmark::State& state)
{
    const std::vector<InputEvent>& events = Events();
    PlainInput input;
    uint64_t total = 0;
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (const InputEvent& event : events)
        {
            switch (event.kind)
            {
            case Kind::KeyDown:
                input.keys |= uint64_t(1) << event.value;
                break;
            case Kind::KeyUp:
                input.keys &= ~(uint64_t(1) << event.value);
                break;
            case Kind::MouseDown:
                input.buttons[event.value] = true;
                break;
            case Kind::MouseUp:
                input.buttons[event.value] = false;
                break;
            case Kind::MouseMove:
                input.x = event.x;
                input.y = event.y;
                break;
            case Kind::EndFrame:
            {
                int pressed = 0;
                for (Tvr::Keycode key : kQueried)
                {
                    const uint64_t bit = uint64_t(1) << static_cast<int>(key);
                    // A press counts when the key is down now and was up at the last frame end.
                    // With keys 0b110 and keysBefore 0b010, only bit 2 counts. A key pressed and
                    // released within one frame counts as nothing.
                    pressed += (input.keys & bit) != 0 && (input.keysBefore & bit) == 0 ? 1 : 0;
                }
                sum = Fold(sum, input.keys, input.buttons[0], input.x, input.y, pressed);
                // The snapshot comes after the queries; taken earlier, it would equal the current
                // keys and no press would be found.
                input.keysBefore = input.keys;
                input.buttonsBefore = input.buttons;
                break;
            }
            }
        }
        benchmark::DoNotOptimize(sum);
        total = sum;
    }
    // The remainder stays far below 2^53, so the conversion to double is exact.
    state.counters["checksum"] = static_cast<double>(total % 1000000007u);
}

void InputEventsTavrel(benchmark::State& state)
{
    const std::vector<InputEvent>& events = Events();
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::InputManager> input(Tvr::ObjectTracker::CreateObject<Tvr::InputManager>(pool));
    uint64_t total = 0;
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (const InputEvent& event : events)
        {
            switch (event.kind)
            {
            case Kind::KeyDown:
                // The manager is given a mask with the key's bit set, not the index.
                input->KeyDownEvent(uint64_t(1) << event.value);
                break;
            case Kind::KeyUp:
                input->KeyUpEvent(uint64_t(1) << event.value);
                break;
            case Kind::MouseDown:
                input->MouseDownEvent(event.x, event.y, event.value);
                break;
            case Kind::MouseUp:
                input->MouseUpEvent(event.x, event.y, false, event.value);
                break;
            case Kind::MouseMove:
                input->MouseMoveEvent(event.x, event.y, 0, 0);
                break;
            case Kind::EndFrame:
            {
                int pressed = 0;
                for (Tvr::Keycode key : kQueried)
                {
                    pressed += input->GetKeyDown(key) ? 1 : 0;
                }
                const Tvr::Vector2 position = input->GetMousePosition();
                sum = Fold(sum, input->GetKeysDown(), input->GetMouseButton(0), position.x, position.y, pressed);
                // Ends the frame only after the queries, at the point where the baseline takes its
                // snapshot.
                input->EndFrame();
                break;
            }
            }
        }
        benchmark::DoNotOptimize(sum);
        total = sum;
    }
    state.counters["checksum"] = static_cast<double>(total % 1000000007u);
}
} // namespace

BENCHMARK(InputEventsBaseline)->Name("InputEvents/Baseline");
BENCHMARK(InputEventsTavrel)->Name("InputEvents/Tavrel");
