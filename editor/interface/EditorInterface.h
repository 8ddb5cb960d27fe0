#pragma once
// The editor interface: plain functions through which panes, the stage tool, the host and the MCP tools
// read and change the open project. They keep no state and no engine handles between calls: engine
// objects are named by their 64-bit unique identifier (pool number in the high half, slot in the low
// half; 0 is no object). Each works on the current engine instance (GetAppRoot: a play-in-editor player
// while one runs, else the editor's own) and records at most one undo step in the editor instance's
// history. A usage event, if any, is sent first (before the object is looked up); the undo list's
// callback fires when the step is added; the scene-changed notification comes last. Main thread only.

#include "editor/engine_ext/EditorScene.h"
#include "editor/engine_ext/PaletteRegistries.h"
#include "engine/app/AppFwd.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/core/Handle.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/SceneLayers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FieldInstance;
struct ProfileSample;
struct StructDescription;

namespace Tvr
{
struct ActionList;
}

namespace Tvr
{
class AppRoot;
class AsepriteAsset;
class Asset;
class GameObject;
class ListDatabase;
class Object;

// The value GetSelectedObject answers outside the selection and MoveObjectsToLayers reads as a folder.
inline constexpr uint64_t kNoObjectIdentifier = ~uint64_t{0};

/* Foundations */

// The live object the identifier names, or an empty handle: negative pool or slot parts, a pool or slot
// that does not exist and a destroyed object's slot resolve to nothing. The kind is not checked here.
Handle<Object> FindObjectByUniqueID(uint64_t identifier);
// The object as a game object; empty when it names nothing or something of another kind.
Handle<GameObject> FindGameObjectByUniqueID(uint64_t identifier);
// A new object at (0, 0) with render bounds (stored value 1) in the current scene, selected and recorded
// as one creation step under the title; empty when no scene is open.
Handle<GameObject> CreateGameObjectInCurrentScene(const char* undoTitle);
// Usage events: only with the current instance's analytics manager and project, and the project's
// statistics switch on (read on every call). Names are static texts.
void TrackAnalyticsEvent(const char* name);
void QueueOncePerSessionAnalyticsEvent(const char* name);
void FlushAnalyticsEvents();
// "%010u.%010u": a random mixed value and the time in seconds, bounded by the buffer.
void MakeAnalyticsClientId(char* buffer, size_t size);
// Hands the client identifier (21 characters at most are kept) to the current instance's analytics
// manager, with a new session identifier, and enables sending; each event still passes the project's switch.
void StartAnalytics(const char* clientId);
// The analytics manager's 22-byte client identifier field; an empty text without a manager.
const char* GetAnalyticsClientId();
// The current instance's account: the flag always, the token and the e-mail (the manager's own texts, valid
// until the account changes) only while signed in, else null. Without an account manager all three stay
// as they were.
void GetAccountCredentials(bool& signedIn, const char*& token, const char*& email);
// Replaces the account's flag, token and e-mail (copied); nothing without an account manager.
void SetAccountCredentials(bool signedIn, const char* token, const char* email);
// The device-code sign-in of the current instance's account (the login pane drives it every frame): start
// (a second request while one awaits approval only counts its usage event), poll when due, cancel (a poll
// already sent still delivers its answer), and read the state. Without an account manager each changes
// nothing and answers false or an empty text. The texts stay valid until the account changes.
void RequestLogin();
void PollLoginApproval();
void CancelLogin();
bool IsAwaitingLoginApproval();
const char* GetLoginUserCode();
const char* GetLoginVerificationUrl();
bool HasLoginFailed();
// Failed for want of an answer from the service.
bool IsLoginConnectionError();
// The author refused the sign-in in the browser; the code expired.
bool WasLoginRefused();
bool DidLoginCodeExpire();
bool IsSignedIn();
const char* GetAccountEmail();
void SignOut();
// The usage-event gate of TrackAnalyticsEvent, the value sent as the event's first parameter.
void TrackAnalyticsEventWithValue(const char* name, int32_t value);
// "%010u" of a new mixed value, bounded by the buffer.
void MakeAnalyticsSessionId(char* buffer, size_t size);
// The text after the last separator ('/' or '\\'), cut before its last point.
std::string FileStemFromPath(const char* path);
// 0 the current scene's lists, 1 the project's, 3 the lists of the owner object, 5 the shared lists.
Handle<ListDatabase> GetListDatabaseForSource(int kind, uint64_t ownerIdentifier);
// Calls the scene-changed callback the shell installed; nothing with none.
void NotifySceneChanged();
using InterfaceSceneChangedCallback = void (*)();
void SetSceneChangedCallback(InterfaceSceneChangedCallback callback);
// The shell's hooks for the stage tool: after it changed the selection or switched the tool on its own;
// a progress display (begin with a title, update with a text and a fraction, end); and whether the user
// interface has the keyboard (the stage's keys then delete nothing). Null removes a hook.
void SetSelectionChangedCallback(void (*callback)());
void SetToolChangedCallback(void (*callback)());
void SetProgressCallbacks(void (*begin)(const char* title), void (*update)(const char* text, double fraction),
                          void (*end)());
void SetKeyboardCapturedQuery(bool (*query)());
// Gives the editor instance what the interface needs of it that the engine set-up does not create: its
// undo history, its analytics manager and its account. Nothing for an invalid instance; a second call changes nothing.
void InstallEditorInterface(const Handle<AppRoot>& editorRoot);

/* Components */

void AddActionLibraryComponentToSelection();
void AddAnimationComponentToSelection();
void AddCameraComponentToSelection();
void AddClickableComponentToSelection();
void AddDialogFlowComponentToSelection();
void AddDraggableComponentToSelection();
void AddEventComponentToSelection();
void AddFocusableComponentToSelection();
void AddFollowPathComponentToSelection();
void AddFrameAnimationComponentToSelection();
void AddNavigationSpaceComponentToSelection();
void AddNetworkComponentToSelection();
void AddNotesComponentToSelection();
void AddOutlineComponentToSelection();
void AddPhysicsConstraintComponentToSelection();
void AddPhysicsShapeComponentToSelection();
void AddTagComponentToSelection();
void AddTimeScaleComponentToSelection();
void AddPhysicsComponentToSelection(bool withShape);
void AddPathComponentToSelection();
// One new component of the kind on every selected object, one record-first step under the title.
void AddComponentToSelection(uint32_t typeIdentifier, const char* undoTitle);
// True when the object resolved (also for a type that is not a registered component: nothing is added).
bool AddComponentToObject(uint64_t object, uint32_t typeIdentifier);
void DeleteComponent(uint64_t object, int32_t index);
const StructDescription* GetObjectComponentDescription(uint64_t object, int32_t index);
const StructDescription* GetComponentTypeDescription(uint32_t typeIdentifier);
// The component's own array (not the caller's); null when the object or index is missing.
FieldInstance* GetObjectComponentFields(uint64_t object, int32_t index);
void SetObjectComponentFields(uint64_t object, int32_t index, FieldInstance* fields);
void AddPathPoint(uint64_t object, int32_t index);
// The component clipboard of the current instance's stage tool (none in a play-in-editor player): copy
// records nothing; paste appends a new component to the object as one "Paste Component" step, with
// references to the object it was copied from re-targeted to this one.
void CopyComponent(uint64_t object, int32_t index);
bool HasCopiedComponent();
void PasteComponent(uint64_t object);
void RemovePathPoint(uint64_t object, int32_t index, int32_t point);

// The placeable component kinds by display name (the component palette's registry, filled when the first
// engine instance starts).
using ComponentCatalogue = NameRegistryView;
void RegisterComponentName(const char* displayName, uint32_t typeIdentifier);
ComponentCatalogue& GetSortedComponentNameRegistry(ComponentCatalogue& catalogue);

/* Objects */

uint64_t CreateEmptyObject();
bool DeleteObject(uint64_t object);
// An empty record (no name, zeros) for an identifier that does not resolve.
ObjectInfo GetObjectInfo(uint64_t object);
void SetObjectInfo(uint64_t object, const ObjectInfo& info);
const char* GetObjectName(uint64_t object);
void GetObjectTransform(uint64_t object, float& x, float& y, float& rotation, float& scaleX, float& scaleY);
// The world values as one undoable step ("Change Position", "Change Rotation" or "Change Scale"), recorded
// as the local values they come to under the object's parent. Both names do the same.
void SetObjectTransform(uint64_t object, float x, float y, float rotation, float scaleX, float scaleY);
void SetObjectWorldTransform(uint64_t object, float x, float y, float rotation, float scaleX, float scaleY);
uint64_t GetObjectFlags(uint64_t object);
void SetObjectFlags(uint64_t object, uint64_t flags);
void SetObjectEnabled(uint64_t object, bool enabled);
void SetObjectLocked(uint64_t object, bool locked);
// Position counts from the end of the new parent's children. False for a loop, a stale object or no scene.
bool SetObjectParent(uint64_t object, uint64_t parent, int32_t position);
// Each one undoable step ("Fit To Bounds", "Reset Bounds", "Center Pivot", "Flip Horizontal", "Flip
// Vertical") when it changes anything.
void FitObjectBounds(uint64_t object);
void ResetObjectBounds(uint64_t object);
void CenterObjectPivot(uint64_t object);
void FlipObjectHorizontally(uint64_t object);
void FlipObjectVertically(uint64_t object);
uint64_t GetObjectPersistentId(uint64_t object);
uint64_t FindObjectByPersistentId(uint64_t persistentIdentifier);
// In the editor instance only: a copy of the object under a numbered name ("Duplicate"); the object
// clipboard's objects recreated above every layer, under unique names ("Paste").
void DuplicateObject(uint64_t object);
void PasteObjects();
// In the editor instance only: the one object into the object clipboard; cut then removes it from the
// scene with the undo step "Cut".
void CopyGameObject(uint64_t object);
void CutGameObject(uint64_t object);

/* Placing assets and building objects. Each builds one object in the current scene from the file (a
   path inside the project folder or relative to it), makes it the only selected object and records one
   creation step; a missing scene or an asset that cannot be loaded builds nothing. */

// A text box placed without a font file is written in the editor's built-in font (kDefaultFontPath).
// An Aseprite file (extension "aseprite" or "ase") loads in the background and gets a sprite animation,
// filled from its tags and timings as soon as it has loaded.
void AddImageToScene(const char* path, int32_t x, int32_t y);
// Refills every sprite animation of the editor instance's open scene that shows the Aseprite asset (an
// object whose picture is the asset) from the asset; a playing one plays its sequence again from the start.
// Nothing for another kind of asset or without an open scene.
void ApplyAsepriteToSceneAnimations(const Handle<Asset>& asset);
// One frame rectangle per atlas cell and one sequence per tag (or "All Frames"), the atlas size and the
// first sequence as the one that plays on start. Nothing for an invalid component or an asset without frames.
void ApplyAsepriteToFrameAnimation(const AsepriteAsset& asset, const Handle<FrameAnimationComponent>& component);
// Whether the Aseprite file at the path, as last loaded, has tilemap layers, which its picture leaves out.
bool AsepriteFileSkipsTilemaps(const char* path);
// Why the Aseprite file at the path, as last loaded, shows a placeholder; empty when it was drawn (or was
// never loaded).
std::string AsepriteFileProblem(const char* path);
void AddSoundToScene(const char* path, int32_t x, int32_t y);
// Null path: the built-in font.
void AddFontToScene(const char* path, int32_t x, int32_t y);
void AddButtonToScene(int32_t x, int32_t y);
// Add > Button Object: a working button, its children its state pictures (the project's or a default written as
// "Button.png") and a label above them, its text key its own ("Button", "Button 2", ...): one undo step.
void AddButtonObjectToScene(int32_t x, int32_t y);
void AddSnippetToScene(const char* path, int32_t x, int32_t y);
void CreateRegion();
void CreateClippedView();
void CreateParticleEmitter();
void CreateEffectLayer();
// Copies the file into the folder under its own name; false when it could not be read or written whole,
// or with no folder.
bool CopyFileIntoFolder(const char* source, const char* folder);
// The project's own files and folders (full paths inside the editor's project folder), moved, renamed or
// put into the desktop's trash folder; nothing is overwritten. The result is kFileDone or why not.
inline constexpr int32_t kFileDone = 0;
inline constexpr int32_t kFileNoProject = 1;
inline constexpr int32_t kFileOutsideProject = 2;
inline constexpr int32_t kFileMissing = 3;
inline constexpr int32_t kFileNameTaken = 4;
inline constexpr int32_t kFileIntoItself = 5;
inline constexpr int32_t kFileBadName = 6;
inline constexpr int32_t kFileFailed = 7;
int32_t MoveProjectFile(const char* path, const char* folder);
int32_t RenameProjectFile(const char* path, const char* name);
int32_t MoveProjectFileToTrash(const char* path);
// A new empty folder "New Folder" ("New Folder 2", ... when taken) in the project folder or a folder inside
// it (full path); its full path in `made`.
int32_t MakeProjectFolder(const char* folder, std::string& made);
// A move or rename repoints everything in the project that names the file (or the files below a folder): the
// asset database's entries, the open scene's components and actions, the files of every scene, snippet and
// audio set, the project's first scene, its export targets' first scenes and its import settings; one undo
// step named after it that also moves the file back. What the last rename, move, repair, undo or redo could
// not do (files that could not be rewritten, a place taken since) or what a repair changed, said once (and
// in the Debug Log); else empty.
std::string TakeFileMoveWarning();
// What the host does for the interface's renames and moves: follows the open scene's file to its new place
// (project paths), and names the project file to write once the project's references changed ("" for
// none). The shell installs it when it attaches to the host.
struct FileMoveHost
{
    void (*openSceneMoved)(const char* from, const char* to) = nullptr;
    std::string (*projectFile)() = nullptr;
};
void SetFileMoveHost(const FileMoveHost& host);
// A project path that a rename, move, or the undo or redo of one, moved (paths relative to the project, a
// folder's without a trailing '/').
struct ProjectFileMove
{
    std::string from;
    std::string to;
};
// The moves since the last call, in the order they were made: what shows a project file follows them.
std::vector<ProjectFileMove> TakeProjectFileMoves();
// The message an alert shows for a result ("" for kFileDone).
const char* GetFileOperationText(int32_t result);
// A PNG of the pixels (width × height × channels bytes) in a new array freed with FreePng; false, a null
// array and size 0 when encoding fails.
bool EncodePixelsAsPng(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, uint8_t** png,
                       int32_t& size);
void FreePng(uint8_t* png);
// The decoded level 0 of the object's image (owned by the image). Sizes are 0 when the identifier does
// not resolve; the pointer is written only when the object has an image component (null when the image
// is missing or not decoded yet).
void GetObjectImagePixels(uint64_t object, const uint8_t** pixels, int32_t& width, int32_t& height);

/* Snapshots of the current scene, by index in its list */

inline constexpr int32_t kThumbnailWidth = 150;
// 150 pixels wide, the height keeping the picture's proportions (84 for 1280 × 720).
int32_t ThumbnailHeight(int32_t width, int32_t height);
// A new snapshot of the scene's selectable objects (with a base index: only those the base holds), its
// thumbnail made from the picture (width × height × channels bytes, only read). "Record Snapshot".
void RecordSnapshot(const uint8_t* pixels, int32_t width, int32_t height, bool flipVertically, int32_t channels,
                    int32_t baseIndex);
// Re-records the snapshot's poses and replaces its thumbnail from an RGBA picture. "Update Snapshot".
void UpdateSnapshot(int32_t index, const uint8_t* pixels, int32_t width, int32_t height);
void RenameSnapshot(int32_t index, const char* name);
void DeleteSnapshot(int32_t index);
// Previews a snapshot on the stage; DeselectSnapshot brings back the poses from before the first preview.
void SelectSnapshot(int32_t index);
void DeselectSnapshot();
void AddSelectionToSnapshot(int32_t index);
void RemoveSelectionFromSnapshot(int32_t index);
void ClearSnapshotObjects(int32_t index);
bool IsSceneSnapshotDirty(int32_t index);
bool IsObjectInSnapshot(uint64_t persistentIdentifier, int32_t index);
int32_t GetSnapshotCount();
const char* GetSnapshotName(int32_t index);
// RGBA thumbnail pixels owned by the scene; outputs unchanged when there is none.
void GetSnapshotImagePixels(int32_t index, const uint8_t** pixels, int32_t& width, int32_t& height);
// A snapshot is selected: the stage shows it and stage edits go into it.
bool IsSnapshotPreviewing();

/* Scenes, snippets and asset files. CreateNewScene ("New Scene 1", "New Scene 2", ... in a run) and
   GetCurrentScenePath come with the editor's engine step (editor/engine_ext/EditorScene.h); the Edit
   menu's StopUndoMerging with the undo history. */

// Writes the open scene to the absolute path (saving the text databases too unless forPlay). False
// without a scene or when the file could not be written.
bool SaveScene(const char* path, bool forPlay);
// Null or empty: the scene's own path. Otherwise "save as": the scene asset takes the new path first.
bool SaveCurrentScene(const char* path);
// Whether the project's own data (the text databases, and what the project file at projectFile holds: project
// lists and variables, settings) differs from its files: what a save would still have to write after the
// open scene's unsaved edits were thrown away.
bool ProjectDataDiffersFromFiles(const char* projectFile);
// Whether the project file at projectFile holds other bytes than a save of the project would write now (also
// when it cannot be read or the project cannot be encoded); false without a project or a path. Nothing is
// written.
bool ProjectFileDiffersFromProject(const char* projectFile);
// A path containing ".snip" is the file; otherwise a folder (or a file whose folder is meant) that gets
// the object's name plus ".snip". The object and its subtree become an instance of the snippet: one undo
// step "Save as Snippet" (its undo takes the links off; the file stays).
bool SaveObjectAsSnippet(uint64_t object, const char* path);
// Rebuilds now, from the snippet in memory, every other instance in the open scene of the snippet the
// object's tree was just saved as, as a change of the snippet's file does on the next frame; the object's
// own tree holds the snippet's contents already and keeps its identifiers. The rebuilt objects take new
// persistent identifiers (references in the scene follow them). Answers the object's identifier.
uint64_t RebuildSnippetInstances(uint64_t object);
bool IsSnippetRoot(uint64_t object);
const char* GetObjectSnippetPath(uint64_t object);
// The object and its descendants lose their snippet links and become ordinary objects: one undo step.
void BreakSnippetConnection(uint64_t object);
// Scene-owned arrays valid until the next request; null and 0 without a scene.
void GetSceneObjectRecords(GameObjectRecord*& records, int& count);
void GetSceneObjectAndFolderRecords(GameObjectRecord*& records, int& count);
// Each asset whose file failed to load is repointed to the project file of the same name whose path
// shares the longest run of characters with the old one; one "Fix Broken Asset Paths" step. True when
// any asset was repointed.
bool FixBrokenAssetPaths();
// Reloads the asset of a file that changed on disk, except the open scene's own file.
void RefreshAssetFile(const char* path);
void RemoveListEntry(int32_t row, int32_t column, uint64_t list, int32_t source, uint64_t owner);

/* Actions and action sequences. A sequence is named by the identifier of the ActionSequence object itself
   (its owner game object, where one matters, is passed apart). Each change of a list is one step titled
   with the verb, the kind's display name and " Action". Indexes outside the list, identifiers naming
   something else and unregistered kinds change nothing and answer null (or nothing). The lists returned
   belong to their sequence and stay valid until its next GetInfo or length change. */

// Index -1, or one at or past the end, appends.
ActionList* InsertActionIntoSequence(uint32_t type, uint64_t sequence, int32_t index);
ActionList* AddActionToSequence(uint32_t type, uint64_t sequence);
ActionList* DeleteAction(int32_t index, uint64_t sequence);
// To may be the count (the end). Null when nothing moved.
ActionList* MoveAction(int32_t from, int32_t to, uint64_t sequence);
// Between owners the target receives a copy whose references to the source owner name the target owner;
// the source keeps its action when it has no live owner (the catalogue). Answers the source's list.
ActionList* MoveActionToSequence(uint64_t source, int32_t index, uint64_t sourceOwner, uint64_t target,
                                 int32_t targetIndex, uint64_t targetOwner);
// Copy, paste and duplicate act in the editor instance only (the clipboard is the editor's).
void DuplicateAction(int32_t index, uint64_t sequence);
void CopyAction(int32_t index, uint64_t sequence, uint64_t owner);
// Index 0 .. count. References to the copied action's owner are rewritten to this owner.
void PasteAction(int32_t index, uint64_t sequence, uint64_t owner);
// Copying an action empties the component clipboard, and copying a component the action clipboard.
bool HasCopiedAction();
ActionList* GetActionSequenceInfo(uint64_t sequence);
// Writes back the edited values of a list taken from this sequence: one "Change <field>" ("Change Object"
// for several fields) step per edited action; enabled flags are taken without a step.
void SetActionSequenceInfo(ActionList* list, uint64_t sequence);
bool IsActionSequence(uint64_t object);
// Kept by the action until its next summary.
const char* GetActionSummary(int32_t index, uint64_t sequence);
uint64_t GetActionObjectId(int32_t index, uint64_t sequence);
// The placeable action kinds by display name (byte order).
using ActionTypeList = ComponentCatalogue;
void RegisterActionName(const char* displayName, uint32_t typeIdentifier);
ActionTypeList& GetSortedActionNameRegistry(ActionTypeList& list);
ActionTypeList& GetActionTypeList(ActionTypeList& list);
// Null for a type that names no action kind.
const StructDescription* GetActionTypeName(uint32_t type);
// 0 always waits, 1 never, 2 as its 'WAIT' field says; 1 for a type that names no action kind.
int32_t GetActionBlockingMode(uint32_t type);
// One action of every kind in type-list order; null without an open scene.
ActionList* GetActionCatalogueInfo();
// 0 outside the editor instance.
uint64_t GetActionCatalogueSequenceId();

/* Dialog flow and action libraries. A dialog is named by its game object and the index of its dialog
   flow component there; any other pair gives counts of 0, -1 and null. Block and item indexes outside
   their lists give the same. Typing into a block's text or action name is one undo step ("Change Dialog
   Text", "Change Dialog Action"). */

int32_t GetDialogBlockCount(uint64_t object, int32_t component);
const char* GetDialogBlockLabel(uint64_t object, int32_t component, int32_t block);
const char* GetDialogBlockText(uint64_t object, int32_t component, int32_t block);
const char* GetDialogBlockActionName(uint64_t object, int32_t component, int32_t block);
int32_t FindDialogBlockByLabel(uint64_t object, int32_t component, const char* label);
int32_t GetDialogBranchOptionCount(uint64_t object, int32_t component, int32_t block);
const char* GetDialogBranchOptionTarget(uint64_t object, int32_t component, int32_t block, int32_t item);
const char* GetDialogBranchOptionText(uint64_t object, int32_t component, int32_t block, int32_t item);
int32_t GetDialogAutoLinkCount(uint64_t object, int32_t component, int32_t block);
const char* GetDialogAutoLinkTarget(uint64_t object, int32_t component, int32_t block, int32_t item);
const char* GetDialogAutoLinkLeftExpression(uint64_t object, int32_t component, int32_t block, int32_t item);
const char* GetDialogAutoLinkRightExpression(uint64_t object, int32_t component, int32_t block, int32_t item);
// "=", "≠", ">", "<", ">=", "<="; null for any other code.
const char* GetDialogAutoLinkComparison(uint64_t object, int32_t component, int32_t block, int32_t item);
int32_t GetDialogVariableAssignmentCount(uint64_t object, int32_t component, int32_t block);
const char* GetDialogVariableAssignmentVariable(uint64_t object, int32_t component, int32_t block, int32_t item);
const char* GetDialogVariableAssignmentValue(uint64_t object, int32_t component, int32_t block, int32_t item);
void SetDialogBlockText(const char* text, uint64_t object, int32_t component, int32_t block);
void SetDialogBlockActionName(const char* name, uint64_t object, int32_t component, int32_t block);
void SaveDialogFlow(uint64_t object, int32_t component);
// Adds to the dialog's action library an empty action for every block action name it lacks (letter case
// ignored). False when there is no dialog, no block or no library.
bool AddMissingDialogActions(uint64_t object, int32_t component);
// -1 without a library on the object or a match.
int32_t GetActionLibraryActionIndex(uint64_t object, const char* name);
// The library's names (kept until the next call); count 0 and null without a library.
struct ActionLibraryNames
{
    int32_t count = 0;
    const char* const* names = nullptr;
};
ActionLibraryNames& GetActionLibraryActionNames(ActionLibraryNames& names, uint64_t object);

/* Sprite animation and flipbooks. Each sprite animation operation takes the game object and works on its
   sprite animation; an object without one, and sequence, frame, event and rectangle indexes outside their
   lists, change nothing and answer 0, -1 or a record of zeros. A gesture's changes are grouped into one step
   by BeginFrameAnimationEdit and EndFrameAnimationEdit; an operation made outside a gesture is a step of
   its own. */

// Pivot, top-left and bottom-right corners in sheet pixels.
using FrameAnimationRect = FrameAnimationComponent::FrameRect;
struct FrameAnimationInfo
{
    int32_t sequenceCount = 0;
    float time = 0.0f;
    bool playing = false;
    int32_t playOnStart = 0;
    bool rewindWhenDisabled = false;
    int32_t currentSequence = 0;
};
struct FrameAnimationSequenceInfo
{
    // Owned by the component.
    const char* name = nullptr;
    float length = 0.0f;
    int32_t playMode = 0;
    int32_t frameCount = 0;
};
struct FrameAnimationEventInfo
{
    float time = 0.0f;
    // An object identifier, -1 for none, the complement of a special reference value.
    int64_t target = -1;
    const char* name = nullptr;
    // 0 trigger, 1 action library action.
    int32_t type = 0;
};

bool HasFrameAnimationComponent(uint64_t object);
// A Begin while an edit is pending, and End or Cancel without one, do nothing. End records one step under
// the title when anything changed; Cancel keeps the changes without a step.
void BeginFrameAnimationEdit(uint64_t object, const char* title);
void EndFrameAnimationEdit();
void CancelFrameAnimationEdit();
uint32_t GetFrameAnimationRevision(uint64_t object);
FrameAnimationInfo& GetFrameAnimationInfo(FrameAnimationInfo& info, uint64_t object);
void ClearFrameAnimation(uint64_t object);
// -1 for a null or empty name.
int32_t CreateFrameAnimationSequence(uint64_t object, const char* name);
void DeleteFrameAnimationSequence(uint64_t object, int32_t sequence);
void RenameFrameAnimationSequence(uint64_t object, int32_t sequence, const char* name);
// Appends the source's frames and events to the target and gives it the source's settings.
void CopyFrameAnimationSequence(uint64_t object, int32_t target, int32_t source);
// 0 once, 1 loop, 2 ping pong, 3 clamp.
void SetFrameAnimationSequencePlayMode(uint64_t object, int32_t sequence, int32_t mode);
FrameAnimationSequenceInfo& GetFrameAnimationSequenceInfo(FrameAnimationSequenceInfo& info, uint64_t object,
                                                          int32_t sequence);
int32_t AddFrameAnimationRect(uint64_t object, const FrameAnimationRect& rect);
int32_t GetFrameAnimationFrameRectCount(uint64_t object);
FrameAnimationRect& GetFrameAnimationFrameRect(FrameAnimationRect& rect, uint64_t object, int32_t index);
void SetFrameAnimationSprites(uint64_t object, const FrameAnimationRect* sprites, int32_t count);
int32_t GetFrameAnimationSpriteCount(uint64_t object);
FrameAnimationRect& GetFrameAnimationSpriteRect(FrameAnimationRect& rect, uint64_t object, int32_t index);
// The rectangle must exist.
void AddFrameAnimationFrame(uint64_t object, int32_t sequence, int32_t rect, float hold);
void RemoveFrameAnimationFrame(uint64_t object, int32_t sequence, int32_t frame);
void MoveFrameAnimationFrame(uint64_t object, int32_t sequence, int32_t from, int32_t to);
void MoveFrameAnimationFrameToSequence(uint64_t object, int32_t fromSequence, int32_t frame, int32_t toSequence,
                                       int32_t toFrame);
int32_t GetFrameAnimationFrameCount(uint64_t object, int32_t sequence);
float GetFrameAnimationFrameHoldTime(uint64_t object, int32_t sequence, int32_t frame);
// The sequence's length becomes the sum of its hold times.
void SetFrameAnimationFrameHoldTime(uint64_t object, int32_t sequence, int32_t frame, float hold);
FrameAnimationRect& GetFrameAnimationSequenceFrameRect(FrameAnimationRect& rect, uint64_t object, int32_t sequence,
                                                       int32_t frame);
// Changes the rectangle the frame shows, and so every frame showing it.
void SetFrameAnimationSequenceFrameRect(uint64_t object, int32_t sequence, int32_t frame,
                                        const FrameAnimationRect& rect);
// The frame's rectangle with x values divided by the width and y values by the height (a size of 0 or
// less divides by 1).
FrameAnimationRect& GetFrameAnimationSequenceFrameUV(FrameAnimationRect& rect, uint64_t object, int32_t sequence,
                                                     int32_t frame, float width, float height);
void AddFrameAnimationEvent(uint64_t object, int32_t sequence, int32_t type, float time);
void RemoveFrameAnimationEvent(uint64_t object, int32_t sequence, int32_t event);
int32_t GetFrameAnimationEventCount(uint64_t object, int32_t sequence);
FrameAnimationEventInfo& GetFrameAnimationEvent(FrameAnimationEventInfo& info, uint64_t object, int32_t sequence,
                                                int32_t event);
void SetFrameAnimationEvent(uint64_t object, int32_t sequence, int32_t event, const FrameAnimationEventInfo& info);
void SetFrameAnimationEventTime(uint64_t object, int32_t sequence, int32_t event, float time);
// "Set Play On Start" (-1 none) and "Set Rewind When Disabled": a step of their own, or part of the pending
// edit when one is open.
void SetFrameAnimationPlayOnStart(uint64_t object, int32_t sequence);
void SetFrameAnimationRewindWhenDisabled(uint64_t object, bool rewind);
void PlayFrameAnimationSequence(uint64_t object, int32_t sequence);
// Playing stops where it is; ResetFrameAnimation goes back to the first frame.
void StopFrameAnimation(uint64_t object);
void ResetFrameAnimation(uint64_t object);
void SetFrameAnimationCurrentSequence(uint64_t object, int32_t sequence);
void SetFrameAnimationTime(uint64_t object, float time);
int32_t GetFrameAnimationCurrentFrame(uint64_t object);
FrameAnimationRect& GetFrameAnimationCurrentFrameRect(FrameAnimationRect& rect, uint64_t object);
// Gives a flipbook file default flipbook import settings when the project keeps none for it.
void EnsureFlipbookImportSettings(const char* path);
// A new object showing the flipbook at (x, y), named after the file: "Add Flipbook".
void AddFlipbookToScene(const char* path, int32_t x, int32_t y);
// The tolerance the flipbook was built with; -1 while it loads (a first ask starts the load) or without it.
float GetFlipbookCompression(const char* path);

/* Selection and layers */

void AddToSelection(uint64_t object);
void RemoveFromSelection(uint64_t object);
void SetSelection(uint64_t object);
void ClearSelection();
void SelectAllObjects();
int32_t GetSelectionCount();
// kNoObjectIdentifier outside 0 .. count - 1.
uint64_t GetSelectedObject(int32_t index);
bool IsObjectSelected(uint64_t object);
bool HasSelectedDescendant(uint64_t object);
// A folder path holds its own layer path and those below it ("Enemies" holds "Enemies/Flying", not
// "EnemiesOld"); the empty path holds everything.
bool IsAnySelectedObjectInLayerFolder(const char* folderPath);
void DeselectObjectsInLayerFolder(const char* folderPath);
int32_t GetObjectLayer(uint64_t object);
// Empty text for an identifier that does not resolve.
const char* GetObjectLayerPath(uint64_t object);
// Entry i takes layer first + i; an identifier of kNoObjectIdentifier with a non-empty path is an empty
// folder there. One "Move Layer(s)" step.
void MoveObjectsToLayers(const uint64_t* identifiers, const char* const* paths, int32_t count, int32_t firstLayer);
void ChangeObjectsLayer(const uint64_t* identifiers, int32_t count, int32_t value);
// 0 "Bring Forward", 1 "Send Backward", 2 "Bring to Front", 3 "Send to Back", within each object's folder.
void ChangeSelectionOrder(int32_t kind);
// In the editor instance only: the selection into the object clipboard; cut also removes it ("Cut");
// duplicate makes copies under the same parents ("Duplicate").
void CopySelectedObjects();
void CutSelectedObjects();
void DuplicateSelectedObjects();

/* Variables. A source names one variable database of the current instance: 0 the scene's, 1 the project's,
   2 the project's system variables, 3 the only selected object's, 5 the session-shared ones; any other
   source (4 included) names none, and an operation on it does nothing. */

class VariableDatabase;
struct VariableRecord;
// An array of variable records (names owned by their databases) released with FreeVariableList.
struct VariableList
{
    VariableRecord* records = nullptr;
    int32_t count = 0;
};
Handle<VariableDatabase> GetVariableDatabaseForSource(int32_t source);
// 0 when nothing was made (no database, null or empty name). A name the database holds already gives
// that variable, its value set to 0.
uint64_t CreateVariable(const char* name, int32_t source);
void DeleteVariable(uint64_t identifier, int32_t source);
void SetVariableValue(uint64_t identifier, int32_t source, double value);
// Consecutive renames of one variable are one step.
void RenameVariable(uint64_t identifier, int32_t source, const char* name);
// Parallel arrays of identifiers and paths (identifier 0: an empty folder). Applied only when the new
// order drops exactly one variable (which is deleted) or holds as many variables as the old one.
void ReorderVariables(int32_t source, const uint64_t* oldIdentifiers, const char* const* oldNames, int32_t oldCount,
                      const uint64_t* newIdentifiers, const char* const* newNames, int32_t newCount);
double GetVariableValue(uint64_t identifier, int32_t source);
const char* GetVariableName(uint64_t identifier, uint64_t object);
// The identifier output is 0 when nothing is found; the scope output is then left alone.
void FindVariableByName(const char* name, uint64_t object, uint64_t& identifier, int32_t& scope);
// Groups (ancestors and the object, action parameters, scene, project and system, shared) with a separator
// entry ("-GameObjectSeparator", ...) after each group that has entries; the shared group's comes first.
VariableList& GetVariablesInScope(VariableList& list, uint64_t object, bool withActionParameters, bool labelParents);
VariableList& GetVisibleVariables(VariableList& list, uint64_t object, bool withActionParameters);
void FreeVariableList(VariableList& list);
const char* GetAchievementVariableName(uint64_t achievement);
void SetVariableUpdatedCallback(void (*callback)(uint64_t identifier));

/* Lists, named by a source kind (0 scene, 1 project, 3 the owner object's, 5 shared) and an owner object. Row
   and column indices are checked before anything is read: outside the list a change does nothing and a
   reader answers kind 0, an empty text or 0. */

struct ListOrderEntry
{
    const char* name = nullptr;
    uint64_t identifier = 0;
};
struct ListOrder
{
    ListOrderEntry* entries = nullptr;
    uint64_t owner = 0;
    int32_t source = 0;
    int32_t count = 0;
};
struct ListItemReference
{
    const char* variableName = nullptr;
    uint64_t variableIdentifier = 0;
    uint64_t objectReference = 0;
};
uint64_t CreateList(const char* name, int32_t source, uint64_t owner);
void CreateListFromTextAsset(const char* path, const char* name, bool linkToAsset, bool firstRowIsHeader,
                             int32_t source, uint64_t owner);
void DeleteList(uint64_t list, int32_t source, uint64_t owner);
void RenameList(const char* name, uint64_t list, int32_t source, uint64_t owner);
void ReorderLists(const uint64_t* oldIdentifiers, const char* const* oldNames, int32_t oldCount,
                  const uint64_t* newIdentifiers, const char* const* newNames, int32_t newCount, int32_t source,
                  uint64_t owner);
void AppendListColumn(uint64_t list, int32_t source, uint64_t owner, const char* name = nullptr);
// -1 appends; the new row is as wide as the widest row.
void InsertListRow(int32_t row, double value, uint64_t list, int32_t source, uint64_t owner);
void MoveListRow(int32_t from, int32_t to, uint64_t list, int32_t source, uint64_t owner);
void RemoveListRow(int32_t row, uint64_t list, int32_t source, uint64_t owner);
void ShuffleListRows(uint64_t list, int32_t source, uint64_t owner);
void ShuffleListRowCells(int32_t row, uint64_t list, int32_t source, uint64_t owner);
// 1 ascending, -1 descending.
void SortListRows(int32_t direction, uint64_t list, int32_t source, uint64_t owner);
void SetListColumnNames(int32_t count, const char* const* names, uint64_t list, int32_t source, uint64_t owner);
void SetListItemText(int32_t row, int32_t column, const char* text, uint64_t list, int32_t source, uint64_t owner);
void SetListItemValue(int32_t row, int32_t column, double value, uint64_t list, int32_t source, uint64_t owner);
void SetListItemReference(int32_t row, int32_t column, const ListItemReference& reference, uint64_t list,
                          int32_t source, uint64_t owner);
int32_t GetListCount(int32_t source, uint64_t owner);
int32_t GetListOrderCount(int32_t source, uint64_t owner);
uint64_t GetListId(int32_t index, int32_t source, uint64_t owner);
ListOrder& GetListOrder(ListOrder& order, int32_t source, uint64_t owner);
void FreeListOrder(ListOrder& order);
const char* GetListName(uint64_t list, int32_t source, uint64_t owner);
int32_t GetListRowCount(uint64_t list, int32_t source, uint64_t owner);
int32_t GetListRowColumnCount(int32_t row, uint64_t list, int32_t source, uint64_t owner);
int32_t GetListColumnCount(uint64_t list, int32_t source, uint64_t owner);
const char* GetListColumnName(int32_t column, uint64_t list, int32_t source, uint64_t owner);
// 0 a number, 1 a variable reference, 2 a text.
int32_t GetListItemKind(int32_t row, int32_t column, uint64_t list, int32_t source, uint64_t owner);
const char* GetListItemText(int32_t row, int32_t column, uint64_t list, int32_t source, uint64_t owner);
double GetListItemValue(int32_t row, int32_t column, uint64_t list, int32_t source, uint64_t owner);
ListItemReference& GetListItemReference(ListItemReference& reference, int32_t row, int32_t column, uint64_t list,
                                        int32_t source, uint64_t owner);
bool IsListLinkedToAsset(uint64_t list, int32_t source, uint64_t owner);

/* Text databases, named by database name ("Default" the main one, the others languages); a name without a
   file gives an empty database. Reader arrays belong to the database and stay valid until it changes. */

struct MarkupSpanRecord;
struct TextMarkupTags
{
    MarkupSpanRecord* records = nullptr;
    int32_t count = 0;
};
void LoadTextDatabaseByName(const char* name);
// "Text Database.txt" is "Default"; "Text Database (name).txt" the name between the brackets.
std::string TextDatabaseNameForFile(const char* fileName);
void LoadTextDatabaseForFile(const char* fileName);
void SetCurrentTextDatabase(const char* name);
// Creates play-in-editor player 0 when needed; a null or empty name changes nothing more.
void SetPlayerTextDatabase(const char* name);
void CheckForRemovedTextDatabases();
int32_t GetTextDatabaseCount();
const char** GetTextDatabaseNames();
int32_t GetTextDatabaseEntryCount(const char* name);
const char* const* GetTextDatabaseEntries(const char* name);
const char* const* GetTextDatabaseEntryFolders(const char* name);
int32_t GetTextDatabaseKeyCount(const char* name);
const char* const* GetTextDatabaseKeys(const char* name);
bool IsTextDatabaseEntryFolder(const char* name, int32_t index);
const char* GetTextDatabaseEntryComment(const char* name, int32_t index);
const char* GetTextDatabaseText(const char* name, const char* key);
const char* GetTextDatabaseComment(const char* name, const char* key);
bool HasTextDatabaseKey(const char* name, const char* key);
// A text box whose key the current database does not hold shows that key's text from further down the
// fallback chain: the key, and the current database's name in `database`. Empty for any other component,
// a box without a key, or a key the current database holds.
std::string GetTextBoxKeyMissingFromDatabase(uint64_t object, int32_t componentIndex, std::string& database);
// The key of the object's text box component at that index; empty for any other component.
std::string GetTextBoxKey(uint64_t object, int32_t componentIndex);
// The key a new text box's text is written under once it is typed (every new box shares the new box key
// until then): made from the object's name, held by no text database.
std::string ProposeOwnTextKey(uint64_t object);
void AddTextDatabaseFolder(const char* name, const char* folder);
// Typing into one key's text is one step; a missing key is added.
void SetTextDatabaseText(const char* name, const char* key, const char* text);
void SetTextDatabaseComment(const char* name, const char* key, const char* comment);
void SetTextDatabaseFolder(const char* name, const char* key, const char* folder);
void RemoveTextKey(const char* name, const char* key);
// One step for every database that held the key.
void RemoveTextKeyFromAllDatabases(const char* key);
// Only when the named database holds the old key and not the new one; renamed in every loaded database that
// holds the old key and not the new one.
void RenameTextKey(const char* name, const char* oldKey, const char* newKey);
// A new line order of "Default": line i becomes the current line order[i]; anything but a permutation of
// its lines is refused.
void ReorderTextDatabase(const int32_t* order, int32_t count);
// The same with a new folder for every line (folders[i] for the new line i): moving keys between folders.
void ReorderTextDatabase(const int32_t* order, const char* const* folders, int32_t count);
// AddTypedCharactersToTextDatabase comes with the editor's engine step (editor/engine_ext/EditorScene.h).
std::string GetTextDatabaseUniqueCharacters();
bool HasTextDatabaseChangedSince(int32_t frame);
TextMarkupTags& ParseTextMarkup(TextMarkupTags& tags, const char* text);
void FreeTextMarkupTags(TextMarkupTags& tags);
// 0 not addressable, 1 a malformed "list:" or "text:" reference, 2 a well-formed one.
int32_t ClassifyAddressableString(const char* text);

/* Channels: the colour channels 5-14 and the project's custom channels 1024 + slot (slots 0-127), each
   naming the object a scene assigns to it; special references passed as object identifiers are the
   complement of their value. */

// The slot given out, -1 when all 128 are in use (nothing recorded then).
int32_t AddCustomChannel();
void DeleteCustomChannel(int32_t slot);
// Every change is its own step.
void SetCustomChannelColor(int32_t slot, float red, float green, float blue, float alpha);
// Typing a name is one step. Answers the name passed in.
const char* SetCustomChannelName(int32_t slot, const char* name);
// The slots in use, in the order they were added; the project's array.
void GetCustomChannelIds(const int32_t*& ids, int32_t& count);
// Empty text for a slot not in use or out of range.
const char* GetCustomChannelName(int32_t slot);
void GetCustomChannelColor(int32_t slot, float rgba[4]);
// An object that does not resolve empties the channel; other channel numbers are ignored.
void SetChannelAssignment(int32_t channel, uint64_t object);
uint64_t GetChannelObject(int32_t channel);
const char* GetChannelDisplayName(uint64_t value);
// The first special reference (1-14) or custom channel in use whose name is the text, -1 for none.
int64_t FindSpecialReferenceByName(const char* name);
// Null for an identifier that is no special reference, or one without a name.
const char* GetIndirectReferenceName(uint64_t identifier);

/* Import settings of asset files, by asset path */

// Both add default settings only to a path that has none.
void EnsureImageImportSettings(const char* path);
void EnsureAsepriteImportSettings(const char* path);
// Points the path's audio-set settings at it, creating them when missing; settings of another kind are left.
void EnsureAudioSetImportSettings(const char* path);
const StructDescription* GetImportSettingsDescription(const char* path);
FieldInstance* GetImportSettingsFields(const char* path);
// Stored at once; applied (and the file reloaded when the kind needs it) only to an asset that has loaded.
void SetImportSettingsFields(const char* path, const FieldInstance* fields);
// Why the settings refuse the fields as they are (a minimum above its maximum); empty when they take them.
std::string RefuseImportSettingsFields(const char* path, const FieldInstance* fields);
// The change has been finished: files of the settings' own (an audio set's) are written.
void CommitImportSettings(const char* path);
// The new, empty audio set's path relative to the asset folder; empty when none was made.
std::string CreateAudioSetAsset(const char* path);

/* Undo and redo (GetCurrentCheckpointNumber comes with the undo history) */

void PerformUndo();
void PerformRedo();
const char* GetUndoTitle();
const char* GetRedoTitle();
void SetCheckpointAddedCallback(void (*callback)(const char* title));
// Called after an undo or redo that changed what the project file holds (the project settings).
void SetProjectFileUndoneCallback(void (*callback)());

/* Debug log of the current instance; nothing (0 or empty text) without a debug manager */

int32_t GetDebugLogCount();
int32_t GetFilteredDebugLogCount();
// Window 0 or 1 takes the filtered entries first .. end - 1.
void PreloadDebugLogRange(int32_t window, int32_t first, int32_t end);
// Outside the preloaded windows: "Log index out of bounds" and tag 0.
const char* GetDebugLogText(int32_t index);
int32_t GetDebugLogTag(int32_t index);
const char* GetDebugLogTextAbsolute(int32_t entry);
int32_t GetDebugLogTagAbsolute(int32_t entry);
void SetDebugLogFilter(uint64_t mask);
void SetDebugLogFilterText(const char* text);
void SetDebugLogFileName(const char* path);
int32_t GetBreakOnLogTag();
void SetBreakOnLogTag(int32_t flag);

/* Single operations */

ComponentCatalogue& GetComponentTypeList(ComponentCatalogue& catalogue);
// The kinds of the actions palette and of the components palette.
bool IsRegisteredActionType(uint32_t typeIdentifier);
bool IsRegisteredComponentType(uint32_t typeIdentifier);
// A block with three empty texts on the object's dialog-flow component at the index; -1 when there is none.
int32_t AddDialogBlock(uint64_t object, int32_t componentIndex);
void AddMissingRenderBounds();
bool IsAssetLoadingInProgress();

/* Project settings of the current instance: every edit is one undo step (a name typed a character at a time
   merges into one). */

struct ProjectInfo;
void AddClock(const char* name, float timeScale);
// Needs an existing index.
void DeleteClock(int32_t index);
int32_t GetClockCount();
// The readers and setters take an index out of range as clock 0.
const char* GetClockName(int32_t index);
float GetClockTimeScale(int32_t index);
float GetProjectClockTime(int32_t index);
void SetClockName(int32_t index, const char* name);
void SetClockTimeScale(int32_t index, float timeScale);
// Axes and buttons by identifier; an identifier the input manager has not registered is refused (outputs 0,
// null or false).
uint64_t CreateVirtualAxis();
void DeleteVirtualAxis(uint64_t axis);
int32_t GetVirtualAxisCount();
uint64_t GetVirtualAxisId(int32_t index);
void GetVirtualAxisDefinition(uint64_t axis, const char*& name, int32_t& controller, bool& invert, uint64_t& axes);
void SetVirtualAxisDefinition(uint64_t axis, const char* name, int32_t controller, bool invert, uint64_t axes);
uint64_t CreateVirtualButton();
void DeleteVirtualButton(uint64_t button);
int32_t GetVirtualButtonCount();
uint64_t GetVirtualButtonId(int32_t index);
void GetVirtualButtonDefinition(uint64_t button, const char*& name, int32_t& controller, bool& requireAll);
void SetVirtualButtonDefinition(uint64_t button, const char* name, int32_t controller, bool requireAll);
void GetVirtualButtonInputs(uint64_t button, uint64_t& controllerButtons, uint64_t& keys, uint64_t& mouseButtons);
void SetVirtualButtonInputs(uint64_t button, uint64_t controllerButtons, uint64_t keys, uint64_t mouseButtons);
// A name taken already (ignoring case) gives that achievement; 0 for a null or empty name.
uint64_t CreateAchievement(const char* name);
void DeleteAchievement(uint64_t achievement);
int32_t GetAchievementCount();
uint64_t GetAchievementId(int32_t index);
const char* GetAchievementName(uint64_t achievement);
// 0 "All or Nothing", 1 "Percentage", 2 "Incremental".
int32_t GetAchievementType(uint64_t achievement);
void SetAchievementName(uint64_t achievement, const char* name);
void SetAchievementType(uint64_t achievement, int32_t type);
bool IsMcpServerEnabled();
uint32_t GetMcpServerPort();
void SetMcpServerEnabled(bool enabled);
void SetMcpServerPort(uint32_t port);
// Typing the title, company or copyright is one step each; every other change is its own step.
void SetProjectInfo(const ProjectInfo* info);
void NewProject();
bool SaveProjectFile(const char* path);
void DeleteAllSaveGames();
/* Play in the editor: players 0 to 3, each a full engine instance in an object pool of its own. While
   player 0 runs it is the current instance: the interface then works on the player's copy of the scene and
   records no undo. An index outside 0 to 3 changes nothing and answers false or -1. */

inline constexpr int32_t kPlayerInstanceCount = 4;
// Sends "Player_start", saves the editor's scene to the path for play, clears the pause flag and the
// editor's debug log, then creates player 0 when needed and loads the saved scene into it. Without an
// editor instance nothing starts; when the scene cannot be saved the player starts without a scene rather
// than with whatever an earlier play left at the path.
void StartPlayer(const char* scenePath);
// Creates the player when needed and loads the scene file into it; no event, no save, no pause change.
void StartPlayerInstance(int32_t index, const char* scenePath);
// Sends "Player_dispose", stops player 0's sounds and jobs and deletes it, then tidies the editor
// instance (assets only the database holds, text remaps, render context, stage zoom, pause flag, log
// filter). Harmless when nothing plays.
void DisposePlayer();
// Steps 1 to 3 of DisposePlayer for that index only.
void DisposePlayerInstance(int32_t index);
bool IsPlayerInstanceRunning(int32_t index);
bool IsPlayerInstanceCurrent();
// The player's pool number, made on first use and kept for the process; -1 for an index outside 0 to 3
// (pool 0 is the editor's own).
int32_t GetPlayerInstancePool(int32_t index);
// The editor's play-paused flag; a step taken while paused advances every player by one frame, and any
// number of step requests before a frame make one step. A step asked for while running is used up by the
// next frame and does nothing.
void PausePlayer();
void ResumePlayer();
bool IsPlayerPaused();
void StepPlayer();
// Whether a step asked for while paused has yet to run; stepsTaken: the steps that have run since the editor
// began, which tells one pending step from the next.
bool IsPlayerStepPending(uint64_t& stepsTaken);
// Resumes the sound output of that player and pauses every other one; an index outside 0 to 3 silences all.
void SetAudiblePlayerInstance(int32_t index);
// Index 1 to 3: that player's window. Index 0 or less: the current instance's, and player 0's too when it
// runs and is not the current instance. Negative sizes change nothing.
void SetPlayerInstanceWindowSize(int32_t index, int32_t width, int32_t height);
// 0 "Test Local Game Instances", 1 "Connect over LAN"; read when player 0 is next set up. Other values
// are refused. 0 without an editor instance.
int32_t GetMultiplayerTestMode();
void SetMultiplayerTestMode(int32_t mode);
// "ip:port" of the peer a LAN test joins, kept in the editor's project; null stores an empty text.
const char* GetEditorPlaytestPeerEndpoint();
void SetEditorPlaytestPeerEndpoint(const char* endpoint);
// Player 0's session: 0 not in a session, 1 hosting, 2 joined.
int32_t GetPlayerSessionStatus();
// The current instance's recorded profile frames, at most 300; 0 without a debug manager.
int32_t GetProfilerFrameCount();
// The frame's samples (owned by the debug manager, valid until that frame slot is reused); the outputs are
// left as they are when the frame has none.
void GetProfilerFrameSamples(int32_t frame, const ProfileSample*& samples, int32_t& count);

/* The stage tool, the stage view and the shell's callbacks. The tool and zoom work only where the current
   instance has a stage tool (not while a game plays); the usage event is sent either way. */

void SetSelectionTool();
void SetRegionTool();
void SetTextBoxTool();
void SetZoomTool();
void SetMaskTool();
// 0 selection, 1 region, 2 text box, 3 zoom, 4 mask; -1 without a stage tool.
int32_t GetEditorTool();
// A zoom of 0, below 0 or not a finite number leaves the zoom as it is; the pan is reset either way.
void SetStageZoom(double zoom);
void SetGridVisible(bool visible);
void SetRulerVisible(bool visible);
// The project's stage size in pixels, an undo step; sizes below 1 are refused.
void SetViewportSize(int32_t width, int32_t height);
bool IsMouseInStage();
float GetAssetLoadingPercent();
uint32_t GetCurrentFrameNumber();
// Called by a debug manager when it breaks; the shell pauses the player with it.
void SetPausePlayerCallback(void (*callback)());
// For a host that can notarise a signed game (two texts: the game's path and the credentials profile;
// true when notarisation started) and list its code-signing identities. Null removes the callback.
using NotarizeCallback = bool (*)(const char* path, const char* profile);
void SetNotarizeCallback(NotarizeCallback callback);
NotarizeCallback GetNotarizeCallback();
void SetSigningIdentityCallbacks(int32_t (*count)(), const char* (*name)(int32_t index));
// Signing can be offered: the host installed its identity count.
bool IsSigningAvailable();
// 0 without callbacks; the name is empty for an index the host does not know or without callbacks.
int32_t GetSigningIdentityCount();
const char* GetSigningIdentityName(int32_t index);
} // namespace Tvr

namespace Tvr
{
/* Export targets (the project's export packages) and deployment. The package operations work on the
   current instance's project, each edit one undo step (a name typed a character at a time merges into one);
   an identifier that names no package reads as a new package's defaults and changes nothing. */

uint64_t CreateExportPackage();
// A new package of the type, as one undo step.
uint64_t CreateExportPackage(uint32_t type);
void DeleteExportPackage(uint64_t package);
int32_t GetExportPackageCount();
// 0 and null for an index out of range.
uint64_t GetExportPackageId(int32_t index);
const char* GetExportPackageNameAt(int32_t index);
const char* GetExportPackageName(uint64_t package);
void SetExportPackageName(uint64_t package, const char* name);
uint32_t GetExportPackageType(uint64_t package);
void SetExportPackageType(uint64_t package, uint32_t type);
// Null when the package sets none.
const char* GetExportPackageStartScenePath(uint64_t package);
void SetExportPackageStartScenePath(uint64_t package, const char* path);
// The scene the game exported for the package starts on: the package's own first scene, else the project's
// (the editor instance's project; empty without one).
std::string GetExportStartScene(uint64_t package);
// Why the scene file at the project path could not go into a package ("is not in the project folder", "is
// damaged (cut short or corrupt)", ...); empty when it reads as a scene.
std::string DescribeUnreadableScene(const char* path);
// Why the game exported for the package could not start (no first scene, or one that cannot be read), as one
// sentence that says where to mend it; empty when its first scene is there and reads as a scene.
std::string DescribeUnstartableExport(uint64_t package);
void GetExportPackageQualitySettings(uint64_t package, ExportQualitySettings* settings);
void SetExportPackageQualitySettings(uint64_t package, const ExportQualitySettings& settings);
uint32_t GetExportPackageSteamAppId(uint64_t package);
void SetExportPackageSteamAppId(uint64_t package, uint32_t id);
bool GetExportPackageSignEnabled(uint64_t package);
void SetExportPackageSignEnabled(uint64_t package, bool enabled);
const char* GetExportPackageSigningIdentity(uint64_t package);
void SetExportPackageSigningIdentity(uint64_t package, const char* identity);
bool GetExportPackageNotarizeEnabled(uint64_t package);
void SetExportPackageNotarizeEnabled(uint64_t package, bool enabled);
const char* GetExportPackageNotarizationProfile(uint64_t package);
void SetExportPackageNotarizationProfile(uint64_t package, const char* profile);
const char* GetExternalDeploymentAddress(uint64_t package);
void SetExternalDeploymentAddress(uint64_t package, const char* address);
int32_t GetExportPackageTypeCount();
const char* GetExportPackageTypeName(uint32_t type);
const char* GetExportPackagePlatformName(uint64_t package);
// For the menus: 0 publish to the web service, 1 plain data export, 2 standalone game.
int32_t GetExportPackageDeployKind(uint64_t package);
bool IsStandaloneExportPackage(uint64_t package);
bool IsPublishingServicePackage(uint64_t package);
bool CanSignExportPackage(uint64_t package);
// False only when the package asks for signing that this host cannot do for it.
bool IsExportPackageSigningUsable(uint64_t package);

// Lower-case letters, digits and hyphens, starting with a letter or digit, at most 63 characters.
bool IsValidPublishAddress(const char* address);
inline constexpr char kInvalidPublishAddressText[] =
    "Use lower case letters, numbers and hyphens only, starting with a letter or number.";
void RequestPublishAddressCheck(const char* address);
bool IsPublishAddressUnavailable();
const char* GetPublishAddressStatusText();

// A standalone game's folder, the publishing service's temporary folder, or a plain package's file path.
// Failures show up later through HasDeploymentFailed.
void StartExternalDeployment(const char* folder, uint64_t package);
// A package build is running (it can be cancelled).
bool IsExportRunning();
// Stops the package build of a running deployment; nothing is shipped and no failure is shown.
void CancelExternalDeployment();
// Once per editor frame.
void UpdateExternalDeployment();
bool HasDeploymentFailed();
// Valid until the next deployment call.
const char* GetDeploymentStatusText();
void ClearDeploymentFailure();
// How the last standalone game export ended, kept after the shell has shown and cleared a failure: 0 none
// was started, 1 running, 2 finished, 3 failed (GetGameExportError says why), 4 cancelled, 5 refused (a scene
// the game needs cannot be read), 6 not assembled (no usable player build for the target's system).
int32_t GetGameExportOutcome();
// Valid until the next deployment call.
const char* GetGameExportError();
// What the last finished game export built without (missing or damaged files the game names); empty when
// nothing. Valid until the next deployment call.
const char* GetGameExportWarning();
// The host's end of a notarisation it started.
void FinishExportNotarization(bool success, const char* message);
// The host's function that builds a standalone game around the exported package; a later call replaces it.
void SetAssembleGameCallback(bool (*assemble)(const char* packagePath, uint64_t package, std::string& why));
// The editor's package builder, installed by the export services; the editor instance gets one from it.
void SetPackageBuilderFactory(Handle<PackageBuilder> (*factory)(int pool));
} // namespace Tvr
