#pragma once
// The standalone game's side of a deployment: once the data package is written, the host assembles the
// game around it (a player copied beside it, or the macOS zip rewritten), then signs and notarises it when
// the target asks and the host can. Failures keep their text until the shell has shown it and reset the
// loader. Main thread only.

#include "engine/core/Object.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class StandaloneBuildLoader : public Object
{
public:
    enum State : int32_t
    {
        kIdle = 0,
        kExporting = 1,
        kNotarizing = 2,
        kFailed = 3,
    };
    // How the last export begun here ended. It outlives a shown failure (the shell clears that at once), so
    // that a caller waiting for the export can still tell why it failed.
    enum Outcome : int32_t
    {
        kNoOutcome = 0,
        kRunning = 1,
        kSucceeded = 2,
        kFailedOutcome = 3,
        kCancelled = 4,
        // Not exported: the game would not run as built (a scene it needs cannot be read).
        kRefused = 5,
        // The package was built, but the game could not be assembled around it (no player build for the
        // target's system beside the editor, or a damaged one): nothing was left in the game folder.
        kNotAssembled = 6,
    };

    // The host's function that builds the game around the written package; empty until a host installs
    // it. The notarisation and signing-identity callbacks are the editor interface's (SetNotarizeCallback).
    using AssembleGameCallback = bool (*)(const char* packagePath, uint64_t target, std::string& why);
    static void SetAssembleGameCallback(AssembleGameCallback callback);

    void Init() override;

    void Begin(const char* packagePath, uint64_t target);
    // The package has been written: assemble, then notarise or finish. `warning` says what the package lacks
    // though the game was built (files the project names that are missing or damaged).
    void Continue(const std::string& warning = std::string());
    void StartNotarization();
    void ExportFailed();
    void NotarizationFinished(bool success, const char* message);
    void UpdateStatus();
    void Fail(const char* message);
    // A failure of the author's files rather than of the export: shown as a failure, answered as kRefused.
    void Refuse(const char* message);
    void ClearFailure() { mState = kIdle; }
    // The package build was cancelled: back to idle quietly.
    void Cancelled();

    const std::string& GetErrorText() const { return mError; }
    // What the last export built despite (empty when nothing): kept with its outcome.
    const std::string& GetWarningText() const { return mWarning; }
    const char* GetStatusLine() const;
    const std::string& GetPackagePath() const { return mPackagePath; }
    uint64_t GetTarget() const { return mTarget; }
    State GetState() const { return static_cast<State>(mState); }
    bool IsExporting() const { return mState == kExporting; }
    bool IsBusy() const { return mState == kExporting || mState == kNotarizing; }
    bool HasFailed() const { return mState == kFailed; }
    Outcome GetOutcome() const { return static_cast<Outcome>(mOutcome); }

private:
    std::string mError;
    std::string mWarning;
    std::string mPackagePath;
    uint64_t mTarget = 0;
    int32_t mState = kIdle;
    int32_t mOutcome = kNoOutcome;
};
} // namespace Tvr
