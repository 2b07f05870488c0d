#pragma once
// Stand-in for the scene of cullable renderers: its per-frame start and end. No renderer joins
// the scene yet. The scene rendering area replaces this file.

class MirelScene
{
public:
    void BeginFrame() {}
    void EndFrame() {}
};

inline MirelScene& GetScene()
{
    static MirelScene scene;
    return scene;
}
