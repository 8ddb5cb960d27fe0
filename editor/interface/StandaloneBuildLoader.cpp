/*
 * Follows one standalone export from Begin to its outcome. Begin marks it running, and Continue,
 * called once the package is written, has the host callback assemble the game and then either
 * finishes or hands over to StartNotarization, whose result arrives in NotarizationFinished.
 * mState tells what is going on now, while mOutcome keeps how the export ended. Failures pass
 * through Fail, which sets both.
 */
#include "editor/interface/StandaloneBuildLoader.h"

#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "engine/app/AppRoot.h"
#include "engine/game/Project.h"

namespace Tvr
{
namespace
{
StandaloneBuildLoader::AssembleGameCallback sAssembleGame = nullptr;
constexpr char kNotarizingText[] = "Notarizing with Apple. This can take several minutes.";

Handle<Project> ProjectOf(const Object& object)
{
    Handle<AppRoot> root = AppRoot::GetInstance(object.GetPool());
    return root.Valid() ? root->GetProject() : Handle<Project>();
}
} // namespace

void StandaloneBuildLoader::SetAssembleGameCallback(AssembleGameCallback callback)
{
    sAssembleGame = callback;
}

void StandaloneBuildLoader::Init()
{
    mError.clear();
    mWarning.clear();
    mPackagePath.clear();
    mTarget = 0;
    mState = kIdle;
    mOutcome = kNoOutcome;
}

void StandaloneBuildLoader::Begin(const char* packagePath, uint64_t target)
{
    mPackagePath = packagePath != nullptr ? packagePath : "";
    mTarget = target;
    mWarning.clear();
    mState = kExporting;
    mOutcome = kRunning;
}

void StandaloneBuildLoader::Continue(const std::string& warning)
{
    mWarning = warning;
    // Stands as the reason when no callback is installed; an installed one may replace it through
    // the reference.
    std::string why = "this editor has no game assembly";
    if (sAssembleGame == nullptr || !sAssembleGame(mPackagePath.c_str(), mTarget, why))
    {
        Fail(("The game could not be assembled, so nothing was exported: " + why + ".").c_str());
        // Must follow Fail, which has just set kFailedOutcome; the other order would lose the more
        // exact answer.
        mOutcome = kNotAssembled;
        return;
    }
    Handle<Project> project = ProjectOf(*this);
    // Both settings are needed: a target with notarization on but signing off finishes here as
    // succeeded.
    if (project.Valid() && project->GetExportPackageSignEnabled(mTarget) &&
        project->GetExportPackageNotarizeEnabled(mTarget))
    {
        StartNotarization();
        return;
    }
    mState = kIdle;
    mOutcome = kSucceeded;
}

void StandaloneBuildLoader::StartNotarization()
{
    NotarizeCallback notarize = GetNotarizeCallback();
    if (notarize == nullptr)
    {
        Fail("This target is set to notarize, but notarization is only available on macOS with Xcode installed.");
        return;
    }
    Handle<Project> project = ProjectOf(*this);
    if (!notarize(mPackagePath.c_str(), project.Valid() ? project->GetExportPackageNotarizationProfile(mTarget) : ""))
    {
        Fail("The game was signed, but notarization could not be started.");
        return;
    }
    // mOutcome stays kRunning from Begin, so a caller waiting for the export does not see success
    // before NotarizationFinished reports it.
    mState = kNotarizing;
    if (Handle<Editor> editor = Editor::GetForEditorRoot(); editor.Valid())
    {
        editor->BeginProgress("Notarizing");
    }
}

void StandaloneBuildLoader::ExportFailed()
{
    Fail("The game data could not be exported. Check that a start scene is set for this project.");
}

void StandaloneBuildLoader::NotarizationFinished(bool success, const char* message)
{
    if (Handle<Editor> editor = Editor::GetForEditorRoot(); editor.Valid())
    {
        // The display opened by StartNotarization is closed before the result is looked at, so
        // both results end it.
        editor->EndProgress();
    }
    if (success)
    {
        mState = kIdle;
        mOutcome = kSucceeded;
        return;
    }
    Fail(message);
}

void StandaloneBuildLoader::UpdateStatus()
{
    if (mState != kNotarizing)
    {
        return;
    }
    if (Handle<Editor> editor = Editor::GetForEditorRoot(); editor.Valid())
    {
        editor->SetProgress(kNotarizingText, -1.0f);
    }
}

void StandaloneBuildLoader::Fail(const char* message)
{
    // The text is copied, which lets Continue pass the characters of a temporary string.
    mError = message != nullptr ? message : "";
    mState = kFailed;
    mOutcome = kFailedOutcome;
}

void StandaloneBuildLoader::Refuse(const char* message)
{
    Fail(message);
    // Overrides the kFailedOutcome that Fail sets, so the state is still kFailed but the outcome
    // tells the two apart.
    mOutcome = kRefused;
}

void StandaloneBuildLoader::Cancelled()
{
    mState = kIdle;
    mOutcome = kCancelled;
}

const char* StandaloneBuildLoader::GetStatusLine() const
{
    return mState == kNotarizing ? kNotarizingText : "";
}
} // namespace Tvr
