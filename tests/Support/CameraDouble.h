#pragma once
// A camera that records its culls and renders into a shared log ("cull <name>", "render <name>
// flags"), and runs a test's action at its turn, so that tests of the render manager see the
// order of cameras and what a script called while rendering would do. Made with a run-time ID.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"

#include <functional>
#include <string>
#include <vector>

class CameraDouble : public Camera
{
public:
    CameraDouble(MemLabelId label, ObjectCreationMode mode) : Camera(label, mode) {}

    static CameraDouble* Create(const std::string& name, std::vector<std::string>* log, float depth = 0.0f)
    {
        void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(CameraDouble));
        CameraDouble* camera = new (memory) CameraDouble(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(camera);
        camera->name = name;
        camera->log = log;
        camera->SetDepth(depth);
        return camera;
    }

    void Cull() override
    {
        log->push_back("cull " + name);
        if (onCull)
            onCull();
    }
    void Render(int flags) override
    {
        log->push_back("render " + name + " " + std::to_string(flags));
        if (onRender)
            onRender();
    }

    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onCull;
    std::function<void()> onRender;
};
