#pragma once
// Process-wide cells through which core code reaches optional modules and one graphics-wide
// setting without linking to them. Written on the main thread during start-up and shutdown,
// read from any thread without locking.

// The navigation runtime as the player loop sees it.
class INavMeshManager
{
public:
    virtual ~INavMeshManager() = default;
    // Once per frame, after the GUI events.
    virtual void Update() = 0;
};
// Answers the navigation height query when installed (nothing installs one in this player).
class INavHeightSource;

// The navigation runtime installs itself when it is created and removes itself (null) when it
// is destroyed.
INavMeshManager* GetNavMeshManager();
void SetNavMeshManager(INavMeshManager* manager);

// Null unless installed (nothing in this player installs one; tests do); the navigation height
// query uses it only when it is set.
INavHeightSource* GetNavHeightSource();
void SetNavHeightSource(INavHeightSource* source);

// The active colour space; -1 until the graphics initialisation or the player settings decide.
int GetActiveColorSpace();
void SetActiveColorSpace(int colorSpace);
