#pragma once
// The host client: the one object that starts a program, runs its frames and takes its log output.

#include "client/host/HostFwd.h"

#include <cstdint>

struct ClientDescription
{
    const char* title = nullptr;
    const char* assetFolder = "Assets";
    int32_t width = 800; // pixels
    int32_t height = 600;
    int32_t x = 0;
    int32_t y = 0;
    float scale = 1.0f; // pixels per point
    bool fullscreen = false;
};

struct ClientInputDescription
{
    float mouseWheelScale = 1.0f;
};

class Client
{
public:
    virtual ~Client() = default;

    // The base keeps copies of both descriptions.
    virtual void Initialize(ClientDescription& description, ClientInputDescription& inputDescription);
    virtual void Shutdown() {}
    virtual void Update() {}
    virtual bool IsActive() const { return false; }

    // The base drops the text; a host formats it into 1024 bytes (longer text is cut) and writes it out.
    virtual void Log_Error(const char* format, ...) __attribute__((format(printf, 2, 3))) {}
    virtual void Log_Warning(const char* format, ...) __attribute__((format(printf, 2, 3))) {}
    virtual void Log_Info(const char* format, ...) __attribute__((format(printf, 2, 3))) {}
    virtual void Log_Debug(const char* format, ...) __attribute__((format(printf, 2, 3))) {}

    const ClientDescription& GetDescription() const { return mDescription; }
    const ClientInputDescription& GetInputDescription() const { return mInputDescription; }

protected:
    ClientDescription mDescription;
    ClientInputDescription mInputDescription;
};
