#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <list>

namespace Tvr
{
class SceneAsset;
class SceneChangedEvent;
class ReferenceMonitor;

// Owns the current scene of an engine instance and applies scene changes between frames.
class SceneManager : public Object
{
private:
    Handle<SceneAsset> mCurrentSceneAsset;
    // A request made while a frame runs waits here until the frame is over.
    Handle<SceneAsset> mPendingSelection;
    Handle<SceneAsset> mPendingConstruction;
    Handle<SceneChangedEvent> mSceneChangedEvent;
    // The last element is the top.
    std::list<Handle<ReferenceMonitor>> mReferenceMonitors;
    bool mUpdating = false;
};
} // namespace Tvr
