#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Tests a key or a virtual button once, when it runs, and when the test holds and nothing earlier in the
// frame consumed that input, consumes it and runs its sub-sequence, holding its own sequence until the
// sub-sequence is idle. Meant for a sequence that runs every frame.
class CheckKeyAction : public ActionKind<CheckKeyAction, MakeTypeID("ATCK")>
{
public:
    enum Method : int32_t
    {
        Pressed = 0,
        Triggered = 1,
        Released = 2,
    };
    enum ReadFrom : int32_t
    {
        Keyboard = 0,
        VirtualButton = 1,
    };
    // "A" to "Z", "0" to "9", then the named keys up to "INVALID" (60): indexed by key code.
    static constexpr int kKeyNameCount = 61;
    static const char* const kKeyNames[kKeyNameCount];
    // The key's name; "????" for a code without one.
    static const char* GetKeyName(int32_t key);

    static const SettingTable<CheckKeyAction>& Settings();

    void Init() override;
    void Shutdown() override;
    void Run() override;
    bool Complete() override;

    // Offers the project's virtual buttons by name.
    const ActionDescription* Describe() override;
    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetSequence() const { return mSequence; }
    int32_t GetKey() const { return mKey; }
    void SetKey(int32_t key) { mKey = key; }
    int32_t GetMethod() const { return mMethod; }
    void SetMethod(int32_t method) { mMethod = method; }
    int32_t GetReadFrom() const { return mReadFrom; }
    void SetReadFrom(int32_t readFrom) { mReadFrom = readFrom; }
    uint64_t GetVirtualButton() const { return mVirtualButton; }
    void SetVirtualButton(uint64_t button) { mVirtualButton = button; }
    bool GetWait() const { return mWait != 0; }

private:
    Handle<ActionSequence> mSequence;
    int32_t mKey = 44;
    int32_t mMethod = Pressed;
    // Stored and written back; it changes nothing.
    uint8_t mWait = 0;
    int32_t mReadFrom = Keyboard;
    uint64_t mVirtualButton = 0;
};
} // namespace Tvr
