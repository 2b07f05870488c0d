#pragma once
// Geometry of the built-in primitive meshes the data builder writes into the built-in resources
// file: a unit cube, a 10 x 10 plane of 11 x 11 vertices facing +y, and shapes turned around the
// y axis (a sphere of radius 0.5; a cylinder and a capsule of radius 0.5 and height 2). Positions,
// normals and one texture coordinate set; one submesh of triangles.
class Mesh;

namespace DataBuilder
{
    // Fills the mesh when the name is one of the primitives ("Cube.fbx", "Plane.fbx",
    // "New-Plane.fbx", "Sphere.fbx", "New-Sphere.fbx", "Cylinder.fbx", "New-Cylinder.fbx",
    // "Capsule.fbx", "New-Capsule.fbx"); false for any other name.
    bool BuildPrimitiveMesh(Mesh& mesh, const char* name);
}
