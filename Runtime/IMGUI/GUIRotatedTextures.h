#pragma once
// Textures drawn rotated about a pivot, many in one draw. Each lands exactly where the script
// path would put it (GUIUtility.RotateAroundPivot(angle, pivot), Graphics.DrawTexture(rect,
// texture), GUIUtility.RotateAroundPivot(-angle, pivot)): the same rotated GUI matrix and the
// same projection of the top clip are worked out, on the CPU, and the quad's corners are taken
// through that projection as the vertex stage would take them; the chunk is then drawn with an
// identity projection, which the vertex stage passes on unchanged. The GUI matrix is left as it
// was (the script path leaves the product of the two rotations, a few units in the last place
// away from it), and no clip is pushed. Main thread only.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstddef>

class GUIState;
class Texture;

// One quad: the rect in the top clip's local space, the angle in degrees and the pivot (local
// space) it turns about. Seven floats in this order (the managed side passes them so).
struct GUIRotatedQuad
{
    Rectf rect;
    float angle;
    Vector2f pivot;
};
static_assert(sizeof(GUIRotatedQuad) == 7 * sizeof(float), "seven floats a quad");

// The GUI matrix RotateAroundPivot(angle, pivot) makes of `matrix` with `top` as the top clip:
// the pivot unclipped under the identity matrix, TRS(pivot, Euler(0, 0, angle), 1) times
// TRS(-pivot, identity, 1), times the matrix, each product as the managed matrix product works
// it (every element summed in double, in order, then rounded).
Matrix4x4f CalcGUIRotatedMatrix(const Matrix4x4f& matrix, const Vector2f& unclippedPivot, float angle);

// The quads in the texture (whole, no borders, the tint of Graphics.DrawTexture) in one draw
// with the built-in GUI texture material; the device's matrices are put back afterwards. A null
// texture is DrawGUITexture's error; nothing is drawn outside an OnGUI call (empty clip stack).
void DrawGUITexturesRotated(GUIState& state, Texture* texture, const GUIRotatedQuad* quads, size_t count);
