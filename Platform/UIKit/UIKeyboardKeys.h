#pragma once
// The on-screen keyboard's keys: five rows laid out at the bottom of the key window's front view
// (UIKeyboardGetViewFrame: as high as the keyboard stands in the view's orientation), digits,
// three rows of letters with the delete key, then the space bar and the return key. A
// tap on a key types it (UIKeyboardInsertText, UIKeyboardDeleteBackward, UIKeyboardPressReturn);
// the picture of the keyboard is plain rectangles and a 5 x 7 block letter per key, drawn through
// a fill callback, so the player can paint it over the frame it presents. Main thread only.
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct UIKeyboardKey
{
    enum Kind
    {
        kCharacter,
        kDelete,
        kSpace,
        kReturn,
    };
    Kind kind = kCharacter;
    char character = 0;  // what a character key types (lower case)
    std::string label;   // what its cap shows
    CGRect frame;        // in points, from the top left of the front view
};

// Where the visible keyboard stands in the key window's front view (the view touches and the
// picture are in), in points: its bottom 162 points when the view is wider than tall, else 216
// (never more than the view); an empty rect while hidden or without a window.
CGRect UIKeyboardGetViewFrame();

// The keys for the keyboard's current frame; none while it is hidden.
std::vector<UIKeyboardKey> UIKeyboardGetKeys();
// The index of the key under the point (points), or -1.
int UIKeyboardKeyAt(float x, float y);
// Types key `index` of UIKeyboardGetKeys (an index out of range types nothing).
void UIKeyboardPressKey(int index);

// Fills a rectangle of pixels (top-left origin) with the colour 0xRRGGBB.
using UIKeyboardFill = std::function<void(int x, int y, int width, int height, uint32_t rgb)>;
// Paints the visible keyboard into a picture of the front view `pixelWidth` pixels wide: its
// ground, every key's cap, its label in block letters. Nothing while it is hidden.
void UIKeyboardDraw(const UIKeyboardFill& fill, int pixelWidth);
// The colours of the picture: the ground, a key's cap, a label's letters.
inline constexpr uint32_t kUIKeyboardGround = 0x2E3440;
inline constexpr uint32_t kUIKeyboardCap = 0xD8DEE9;
inline constexpr uint32_t kUIKeyboardInk = 0x1B1F27;

// Touches on the keyboard are the keyboard's: of a touch set, the touches that began on the
// visible keyboard are taken out (a touch that ends on the key it began on types that key);
// what is left goes on to the views. Answers whether any touch is left.
bool UIKeyboardTakeTouches(UITouchPhase phase, UITouchSet& touches, UITouchSet& allTouches);
