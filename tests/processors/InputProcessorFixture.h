#pragma once
// Scripted pointer and key input for the input processors' suites: events go in through the host
// interface and each frame runs through the host's RunFrame, so the processors run inside
// Scene::RunFrame with the real input manager, action monitor and action processor.

#include "engine/components/ButtonComponent.h"
#include "engine/components/ClickableComponent.h"
#include "engine/components/ClipViewComponent.h"
#include "engine/components/DraggableComponent.h"
#include "engine/components/FocusableComponent.h"
#include "engine/core/Region.h"
#include "engine/game/CameraManager.h"
#include "engine/game/InputManager.h"
#include "engine/setup/HostInterface.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/actions/ActionFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Tvr::Test
{
class InputProcessorFixture : public ActionFixture
{
protected:
    void SetUp() override
    {
        RegisterTypes();
        mPointer = Vector2::ZERO;
        mHeld = false;
        ActionFixture::SetUp();
        // Window points are stage points: the scripts place the pointer in the objects' own units.
        const Vector2 origin = mRoot->GetCameraManager()->WindowSpaceToStageSpace(Vector2::ZERO);
        mRoot->GetCameraManager()->SetPan(mRoot->GetCameraManager()->GetPan() - origin);
        ASSERT_EQ(mRoot->GetCameraManager()->WindowSpaceToStageSpace(Vector2(3.0f, 4.0f)), Vector2(3.0f, 4.0f));
    }

    // An object with a square bounds region of the given half size around its position.
    Handle<GameObject> AddBox(const char* name, float x, float y, float half = 10.0f, int layer = 0,
                              const Handle<GameObject>& parent = Handle<GameObject>())
    {
        Handle<GameObject> object = AddObject(name, parent);
        object->SetLocalPosition(Vector2(x, y));
        object->SetBounds(Region{{-half, -half}, {-half, half}, {half, half}, {half, -half}});
        object->SetLayer(layer);
        return object;
    }

    // A sequence of one probe named after the event it stands for; the probe finishes as it runs.
    void Probe(const Handle<ActionSequence>& sequence, const std::string& name)
    {
        AddProbe(sequence, name.c_str(), 0, false);
    }

    // The probes started since the last call, in order, as "name name ..."; the log is emptied.
    static std::string Runs()
    {
        std::string runs;
        for (const std::string& entry : ProbeLog())
        {
            const std::string suffix = " run";
            if (entry.size() > suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
            {
                runs += (runs.empty() ? "" : " ") + entry.substr(0, entry.size() - suffix.size());
            }
        }
        ProbeLog().clear();
        return runs;
    }

    Handle<ClickableComponent> AddClickable(const Handle<GameObject>& object, ClickableComponent::ClickType type,
                                            const std::string& name)
    {
        Handle<ClickableComponent> clickable = object->AddComponent<ClickableComponent>();
        clickable->SetClickType(static_cast<uint32_t>(type));
        Probe(clickable->GetActions(), name);
        return clickable;
    }

    /* Host input; the pointer is in window units, which equal stage units here */
    // A move event, or a drag event while the button is held, as the host sends them.
    void MoveTo(float x, float y)
    {
        if (mHeld)
        {
            MouseDragEvent(x, y, x - mPointer.x, y - mPointer.y, 0);
        }
        else
        {
            MouseMovedEvent(x, y, x - mPointer.x, y - mPointer.y);
        }
        mPointer = Vector2(x, y);
    }
    void MoveTo(Vector2 point) { MoveTo(point.x, point.y); }
    void Press()
    {
        MouseDownEvent(mPointer.x, mPointer.y, 0);
        mHeld = true;
    }
    void Release(bool doubleClick = false)
    {
        MouseUpEvent(mPointer.x, mPointer.y, doubleClick, 0);
        mHeld = false;
    }
    // One host frame: the engine frame, then the end of the input frame.
    void Frame() { ::RunFrame(); }

    InputManager& Input() { return *mRoot->GetInputManager().Get(); }

    Vector2 mPointer;
    bool mHeld = false;
};
} // namespace Tvr::Test
