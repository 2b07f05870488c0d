#pragma once
// The five ready-made game objects (sphere, capsule, cylinder, cube, plane): a named game object
// with a mesh filter holding a built-in mesh, a collider of matching shape and a mesh renderer
// with the built-in default material. Main thread only.
class GameObject;

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
};

// The new game object, or null (nothing created) for a type above 4. A component class the
// player does not have is refused with its logged message; the game object is still made and
// the steps that need that component are skipped.
GameObject* CreatePrimitive(unsigned type);
