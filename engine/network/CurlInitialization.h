#pragma once

namespace Tvr
{
// Starts and ends the transfer library for the whole process. The hosts call Startup once before the
// first engine instance makes a request and Shutdown once after the last one is gone.
class CurlInitialization
{
public:
    // False when the library could not be started; requests then complete without an answer.
    static bool Startup();
    static void Shutdown();
};
} // namespace Tvr
