/*
 * Keeps the stack of nested clip rectangles of a GUI pass and expresses the mouse and the drawing
 * state in the local space of the top one. BeginOnGUI saves the absolute mouse position and lays
 * down a root entry; Push, Pop and SetMatrix then change the stack or the matrix and end in Apply.
 * Apply rewrites the event's mouse fields from the saved absolute ones and, during a repaint, sets
 * up the device. EndOnGUI removes the root and gives the event its absolute values back, so pushes
 * and pops must balance in between.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>

namespace
{
// Halves go up for either sign: 2.5 becomes 3 and -2.5 becomes -2, so edges round the same way on
// both sides of zero.
float Round(float v)
{
    return std::floor(v + 0.5f);
}

// A rectangle far larger than a usual target, so that the root cuts nothing there. The scroll
// offset of 10000 cancels the origin of -10000, which makes local and screen coordinates equal:
// 100 - (-10000) - 10000 = 100. The global scroll offset starts at 0, so nested sums do not
// include that 10000.
const GUIClipEntry kRootEntry = {
    Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f), Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f),
    Vector2f(10000.0f, 10000.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f),
};

} // namespace

// An active render texture takes precedence over the screen. With neither, both sizes are 0, a
// case CalcProjection allows for.
void GUIClip::GetTargetSize(float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    if (const RenderTexture* target = RenderTexture::GetActive())
    {
        width = static_cast<float>(target->GetWidth());
        height = static_cast<float>(target->GetHeight());
    }
    else if (const ScreenManager* screen = GetScreenManager())
    {
        width = static_cast<float>(screen->GetWidth());
        height = static_cast<float>(screen->GetHeight());
    }
}

namespace
{
// The device state of a repaint inside entry: the whole target as viewport and a projection
// that maps the entry's local space (through the GUI matrix) onto its pixels.
void SetupDevice(const GUIClipState& clip, const GUIClipEntry& entry)
{
    GfxDevice& device = GetGfxDevice();
    float targetWidth = 0.0f, targetHeight = 0.0f;
    GUIClip::GetTargetSize(targetWidth, targetHeight);
    SetViewportRect(Rectf(0.0f, 0.0f, targetWidth, targetHeight));
    device.SetProjectionMatrix(GUIClip::CalcProjection(clip.matrix, entry, targetWidth, targetHeight));
    device.SetViewMatrix(Matrix4x4f::identity);

    // clip.visibleRect must already belong to this entry; Apply sets it just before it calls here.
    SetGUIClipRect(clip.visibleRect);
}
} // namespace

GUIClipState::GUIClipState()
    : matrix(Matrix4x4f::identity), inverseMatrix(Matrix4x4f::identity)
{
}

// Transforms a point with z = 0, which is why the third column is left out, and divides by w so
// that perspective matrices work too. A scale of 2 with a translation of 10 takes (3, 4) to (16,
// 18).
Vector2f GUIClip::ProjectPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    // A point whose w is practically 0 has no finite image; the origin is returned instead of
    // infinities.
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

// Squeezes the entry's local space by its share of the target, then projects it over a box of the
// entry's own size. Take an identity matrix, an 800 wide target and an entry at x 100, 200 wide,
// without scroll or render offset: sx is 0.25 and the shift 25. Local 0 lands at 25, an eighth of
// the box and so pixel 100; local 200 lands at 75, three eighths and so pixel 300.
Matrix4x4f GUIClip::CalcProjection(const Matrix4x4f& matrix, const GUIClipEntry& entry, float targetWidth, float targetHeight)
{
    // Where the entry is drawn, as opposed to where it lies for the mouse: the render offset
    // shifts only the drawing.
    const Vector2f pixel(Round(entry.screenRect.x - entry.renderOffset.x), Round(entry.screenRect.y - entry.renderOffset.y));
    const float pixelWidth = Round(std::max(0.0f, entry.screenRect.width));
    const float pixelHeight = Round(std::max(0.0f, entry.screenRect.height));
    // A target without a size has nothing to draw on; keep the scale finite.
    const float sx = targetWidth > 0.0f ? pixelWidth / targetWidth : 0.0f;
    const float sy = targetHeight > 0.0f ? pixelHeight / targetHeight : 0.0f;

    const Vector2f a = ProjectPoint(matrix, pixel);
    Matrix4x4f scaleToPixels;
    scaleToPixels.SetScale(Vector3f(sx, sy, 1.0f));
    scaleToPixels.Get(0, 3) = a.x * sx;
    scaleToPixels.Get(1, 3) = a.y * sy;

    // The local point at the entry's top left corner. Starting the box there puts scrolled content
    // at the entry's edge: with a scroll of -20, local 20 is drawn where the rectangle begins.
    const Vector2f b = ProjectPoint(matrix, Vector2f(-entry.scrollOffset.x, -entry.scrollOffset.y));
    Matrix4x4f toPixels = scaleToPixels;
    toPixels.MultiplyInPlace(matrix);

    // The orthographic box over the entry's pixels, y downwards. An empty entry (cut away by
    // its parent) keeps a one-pixel box so that the matrix stays finite; its clip rect masks
    // everything anyway.
    const float boxWidth = std::max(1.0f, Round(entry.screenRect.width));
    const float boxHeight = std::max(1.0f, Round(entry.screenRect.height));
    Matrix4x4f projection;
    CalcPixelMatrix(Rectf(b.x * sx, boxHeight + b.y * sy, boxWidth, -boxHeight), projection);
    projection.MultiplyInPlace(toPixels);
    ApplyHalfTexelOffset(true, projection);
    return projection;
}

void GUIClip::BeginOnGUI(GUIState& state)
{
    GUIClipState& clip = state.clip;
    const InputEvent& event = state.GetEvent();
    // The event still holds absolute coordinates here. They have to be saved before the first
    // Apply, which overwrites them with local ones; the previous position is recovered by
    // subtracting the delta.
    clip.absoluteMousePosition = event.mousePosition;
    clip.absoluteLastMousePosition = Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    clip.matrix = Matrix4x4f::identity;
    clip.inverseMatrix = Matrix4x4f::identity;
    // Entries left over from an unbalanced earlier pass are dropped here.
    clip.stack.clear();
    clip.stack.push_back(kRootEntry);
    Apply(state, clip.stack.back());
}

void GUIClip::EndOnGUI(GUIState& state)
{
    GUIClipState& clip = state.clip;
    InputEvent& event = state.GetEvent();
    // A balanced pass leaves just the root. Ignored and used events may end with another depth
    // without a message.
    if (clip.stack.size() != 1 && event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (clip.stack.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!clip.stack.empty())
        clip.stack.pop_back();
    // Undoes what Apply did to the event. The difference of the two saved positions is the delta
    // the event had in BeginOnGUI.
    event.mousePosition = clip.absoluteMousePosition;
    event.delta = Vector2f(clip.absoluteMousePosition.x - clip.absoluteLastMousePosition.x,
                           clip.absoluteMousePosition.y - clip.absoluteLastMousePosition.y);
}

// Does not touch the event or the device. Until the next BeginOnGUI, Push and Pop report an error
// and the conversions return zeros.
void GUIClip::Clear(GUIState& state)
{
    state.clip.stack.clear();
}

void GUIClip::Push(GUIState& state, const Rectf& r, const Vector2f& scrollOffset, const Vector2f& renderOffset, bool resetOffset)
{
    GUIClipState& clip = state.clip;
    if (clip.stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry parent = clip.stack.back();
    Vector2f s = scrollOffset;
    // r is given in the parent's local space; adding the parent's origin and scroll offset brings
    // it into the space of screenRect, before the GUI matrix.
    float x = parent.screenRect.x + parent.scrollOffset.x + r.x;
    float y = parent.screenRect.y + parent.scrollOffset.y + r.y;
    float xMax = x + r.width;
    float yMax = y + r.height;
    // What sticks out left of or above the parent is cut and moved into the scroll offset, so
    // that the content keeps its place.
    if (x < parent.screenRect.x)
    {
        // With an unscrolled parent at x 100 and r.x = -30, width 80, x is 70 and the right edge
        // 150. The entry is cut to 100..150 and s.x becomes -30, so local 30 is the first visible
        // column and local 0 still belongs to 70.
        s.x += x - parent.screenRect.x;
        x = parent.screenRect.x;
    }
    if (y < parent.screenRect.y)
    {
        s.y += y - parent.screenRect.y;
        y = parent.screenRect.y;
    }
    // The outer max keeps the width from going negative: an entry starting at 400 in a parent that
    // ends at 300 gets its right edge at 400 and a width of 0.
    xMax = std::max(std::min(xMax, parent.screenRect.x + parent.screenRect.width), x);
    yMax = std::max(std::min(yMax, parent.screenRect.y + parent.screenRect.height), y);

    GUIClipEntry entry;
    entry.screenRect = Rectf(x, y, xMax - x, yMax - y);
    // Keeps the rectangle as the caller gave it, uncut and in the parent's space.
    entry.physicalRect = r;
    entry.scrollOffset = s;
    entry.globalScrollOffset = Vector2f(parent.globalScrollOffset.x + s.x, parent.globalScrollOffset.y + s.y);
    // With resetOffset and no extra offset, CalcProjection's subtraction leaves -s, so local 0 is
    // drawn at the target's corner instead of its place on the screen. Otherwise the offset adds
    // to the parent's.
    entry.renderOffset = resetOffset ? Vector2f(x + s.x + renderOffset.x, y + s.y + renderOffset.y)
                                     : Vector2f(parent.renderOffset.x + renderOffset.x, parent.renderOffset.y + renderOffset.y);
    clip.stack.push_back(entry);
    Apply(state, clip.stack.back());
}

void GUIClip::Pop(GUIState& state)
{
    GUIClipState& clip = state.clip;
    // The root must survive until EndOnGUI, because Apply and the conversions need a top entry.
    if (clip.stack.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    clip.stack.pop_back();
    Apply(state, clip.stack.back());
}

void GUIClip::SetMatrix(GUIState& state, const Matrix4x4f& matrix)
{
    GUIClipState& clip = state.clip;
    Matrix4x4f inverse;
    // The inverse goes into a local first, so a matrix that cannot be inverted leaves the old
    // matrix and its inverse in place as a matching pair.
    if (!InvertMatrix4x4Full(matrix.GetPtr(), inverse.GetPtr()))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    clip.matrix = matrix;
    clip.inverseMatrix = inverse;
    // With no entry on the stack the matrix is only stored, and the next BeginOnGUI replaces it
    // with the identity.
    if (!clip.stack.empty())
        Apply(state, clip.stack.back());
}

const Matrix4x4f& GUIClip::GetMatrix(const GUIState& state)
{
    return state.clip.matrix;
}

Vector2f GUIClip::ClipPoint(const GUIState& state, const Vector2f& point)
{
    const GUIClipState& clip = state.clip;
    if (clip.stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = clip.stack.back();
    // The GUI matrix is undone first, since the entry's offsets are measured in the space before
    // it. With an identity matrix, an entry at 100 and a scroll of -30, screen x 120 becomes 120 -
    // 100 + 30 = 50.
    const Vector2f p = ProjectPoint(clip.inverseMatrix, point);
    return Vector2f(p.x - top.screenRect.x - top.scrollOffset.x, p.y - top.screenRect.y - top.scrollOffset.y);
}

Vector2f GUIClip::UnclipPoint(const GUIState& state, const Vector2f& point)
{
    const GUIClipState& clip = state.clip;
    if (clip.stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = clip.stack.back();
    const Vector2f p = ProjectPoint(clip.matrix, point);
    return Vector2f(p.x + top.scrollOffset.x + top.screenRect.x, p.y + top.scrollOffset.y + top.screenRect.y);
}

Rectf GUIClip::UnclipRect(const GUIState& state, const Rectf& rect)
{
    const GUIClipState& clip = state.clip;
    if (clip.stack.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const GUIClipEntry& top = clip.stack.back();
    // Only the entry's offsets are added; the GUI matrix is not applied and the size stays as it
    // is.
    return Rectf(rect.x + top.screenRect.x + top.scrollOffset.x, rect.y + top.screenRect.y + top.scrollOffset.y, rect.width, rect.height);
}

// The entry passed must be the top of the stack, because ClipPoint reads the top itself. Working
// from the saved absolute positions each time keeps repeated calls from adding offsets up.
void GUIClip::Apply(GUIState& state, const GUIClipEntry& entry)
{
    GUIClipState& clip = state.clip;
    InputEvent& event = state.GetEvent();
    if (!clip.stack.empty())
    {
        event.mousePosition = ClipPoint(state, clip.absoluteMousePosition);
        // Tested against screenRect, so only the matrix is undone here and not the scroll offset.
        clip.mouseInside = GUIRectContains(entry.screenRect, ProjectPoint(clip.inverseMatrix, clip.absoluteMousePosition)) ? 1 : 0;
        // A wheel event carries the wheel's movement in delta, which must not be replaced by a
        // difference of mouse positions.
        if (event.type != InputEvent::kScrollWheel)
        {
            const Vector2f last = ClipPoint(state, clip.absoluteLastMousePosition);
            event.delta = Vector2f(event.mousePosition.x - last.x, event.mousePosition.y - last.y);
        }
    }
    // The visible part in local coordinates: an entry scrolled by -30 and 50 wide shows local 30
    // to 80.
    clip.visibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, entry.screenRect.width, entry.screenRect.height);
    if (event.type == InputEvent::kRepaint && IsGfxDevicePresent())
        SetupDevice(clip, entry);
}
