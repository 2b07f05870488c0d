/*
 * Turns the visible keyboard into a list of key rectangles, and uses that same list to find the
 * key under a point, type it and paint it. The list is rebuilt from the front view's current size
 * on each request, so nothing has to be updated when the view changes. Touches enter through
 * UIKeyboardTakeTouches, which remembers where a touch began and types on its release through the
 * entry points of UIKeyboard. The map of those touches is the one piece of state kept between
 * calls.
 */
#include "Platform/UIKit/UIKeyboardKeys.h"

#include "Platform/UIKit/UIKeyboard.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// The rows of character keys; the third also holds the delete key, the last row the space bar
// (seven keys wide) and the return key (three).
const char* const kRows[4] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
// The four character rows plus the row of the space bar; key heights are a fifth of the keyboard.
const int kRowCount = 5;
const float kGap = 2.0f;  // points between keys
const float kPortraitHeight = 216.0f, kLandscapeHeight = 162.0f;  // points

// Block letters, 5 x 7, rows from the top, bit 4 the leftmost column.
struct Glyph
{
    char character;
    uint8_t rows[7];
};
// Capitals and digits are enough, because labels are upper case. A character missing here is left
// blank by the drawing code.
const Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
};

// Folds ASCII lower case before the search and returns null when there is no glyph, which callers
// must check.
const Glyph* GlyphOf(char c)
{
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (const Glyph& glyph : kGlyphs)
        if (glyph.character == upper)
            return &glyph;
    return nullptr;
}

std::string Upper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// Column and span count in key widths, and half the gap is taken off at each side. On a keyboard
// at y 264, 320 by 216 with ten columns, a cell is 32 by 43.2, so the key at row 1, column 0 is at
// (1, 308.2) and measures 30 by 41.2.
CGRect KeyFrame(const CGRect& keyboard, int row, float column, float span, float columns)
{
    const float rowHeight = keyboard.height / kRowCount, width = keyboard.width / columns;
    return CGRectMake(keyboard.x + column * width + kGap / 2, keyboard.y + row * rowHeight + kGap / 2, span * width - kGap, rowHeight - kGap);
}

// The touches that began on a key: by touch id, the key they began on.
std::map<int, int>& KeyboardTouches()
{
    // The value is an index into UIKeyboardGetKeys, or -1 for a touch that began on the keyboard's
    // ground beside the keys. Such a touch is still held here, so that it does not reach the
    // views.
    static std::map<int, int> touches;
    return touches;
}
}

CGRect UIKeyboardGetViewFrame()
{
    int width = 0, height = 0;
    // Without a visible keyboard or a target size the rect is empty, and the key list, the hit
    // test and the drawing all come out empty from that.
    if (!UIKeyboardIsVisible() || !UIKitGetTouchTargetPixelSize(width, height))
        return CGRect();
    float viewWidth = 0.0f, viewHeight = 0.0f;
    UIKitWindowPixelsToPoints(static_cast<float>(width), static_cast<float>(height), viewWidth, viewHeight);
    // Measured on the front view, not the main screen, so it matches the coordinates touches
    // arrive in. A view of 320 by 480 points puts the keyboard at y 264.
    const float keyboard = std::min(viewWidth > viewHeight ? kLandscapeHeight : kPortraitHeight, viewHeight);
    return CGRectMake(0.0f, viewHeight - keyboard, viewWidth, keyboard);
}

std::vector<UIKeyboardKey> UIKeyboardGetKeys()
{
    std::vector<UIKeyboardKey> keys;
    const CGRect keyboard = UIKeyboardGetViewFrame();
    if (keyboard.width <= 0.0f || keyboard.height <= 0.0f)
        return keys;
    // Ten columns; the home row and the bottom letter row start half a key and a half in.
    const float starts[4] = {0.0f, 0.0f, 0.5f, 1.5f};
    // The order fixes the indices: digits 0 to 9, letters 10 to 35, then delete 36, space 37 and
    // return 38. Touches store these indices between calls, so the order must not depend on the
    // view's size.
    for (int row = 0; row < 4; ++row)
        for (int i = 0; kRows[row][i] != 0; ++i)
        {
            UIKeyboardKey key;
            key.character = kRows[row][i];
            key.label = Upper(std::string(1, key.character));
            key.frame = KeyFrame(keyboard, row, starts[row] + i, 1.0f, 10.0f);
            keys.push_back(key);
        }
    UIKeyboardKey erase;
    erase.kind = UIKeyboardKey::kDelete;
    erase.label = "DEL";
    // The bottom letter row starts at 1.5 and has seven keys, so it ends at 8.5; delete takes the
    // remaining 1.5 columns up to 10.
    erase.frame = KeyFrame(keyboard, 3, 8.5f, 1.5f, 10.0f);
    keys.push_back(erase);
    UIKeyboardKey space;
    space.kind = UIKeyboardKey::kSpace;
    space.character = ' ';
    space.label = "SPACE";
    space.frame = KeyFrame(keyboard, 4, 0.0f, 7.0f, 10.0f);
    keys.push_back(space);
    UIKeyboardKey enter;
    enter.kind = UIKeyboardKey::kReturn;
    enter.label = "GO";
    enter.frame = KeyFrame(keyboard, 4, 7.0f, 3.0f, 10.0f);
    keys.push_back(enter);
    return keys;
}

int UIKeyboardKeyAt(float x, float y)
{
    // Left and top edges count as inside, right and bottom edges as outside, so a point on a
    // shared border goes to one key. The indents of the home row and the bottom letter row belong
    // to no key: on a 320 point wide keyboard, x 10 in the home row gives -1.
    const std::vector<UIKeyboardKey> keys = UIKeyboardGetKeys();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const CGRect& f = keys[i].frame;
        // A key's gap belongs to it, so that no tap between two keys is lost.
        if (x >= f.x - kGap / 2 && x < f.x + f.width + kGap / 2 && y >= f.y - kGap / 2 && y < f.y + f.height + kGap / 2)
            return static_cast<int>(i);
    }
    return -1;
}

void UIKeyboardPressKey(int index)
{
    // A local copy of the list keeps the key valid even when typing it hides the keyboard, as
    // return can.
    const std::vector<UIKeyboardKey> keys = UIKeyboardGetKeys();
    if (index < 0 || index >= static_cast<int>(keys.size()))
        return;
    const UIKeyboardKey& key = keys[static_cast<size_t>(index)];
    switch (key.kind)
    {
    case UIKeyboardKey::kCharacter:
    case UIKeyboardKey::kSpace:
    {
        // Zero-terminated, because UIKeyboardInsertText takes a C string. The character is lower
        // case although the cap shows a capital.
        const char text[2] = {key.character, 0};
        UIKeyboardInsertText(text);
        break;
    }
    case UIKeyboardKey::kDelete: UIKeyboardDeleteBackward(); break;
    case UIKeyboardKey::kReturn: UIKeyboardPressReturn(); break;
    }
}

void UIKeyboardDraw(const UIKeyboardFill& fill, int pixelWidth)
{
    const CGRect keyboard = UIKeyboardGetViewFrame();
    // An empty fill callback is refused here, since calling an empty std::function throws.
    if (!fill || keyboard.width <= 0.0f || pixelWidth <= 0)
        return;
    // One factor serves both axes: a picture 640 pixels wide of a 320 point view gives 2 pixels
    // per point.
    const float scale = static_cast<float>(pixelWidth) / keyboard.width;
    const auto pixel = [scale](float points) { return static_cast<int>(std::lround(points * scale)); };
    fill(pixel(keyboard.x), pixel(keyboard.y), pixel(keyboard.width), pixel(keyboard.height), kUIKeyboardGround);
    for (const UIKeyboardKey& key : UIKeyboardGetKeys())
    {
        const int x = pixel(key.frame.x), y = pixel(key.frame.y), w = pixel(key.frame.width), h = pixel(key.frame.height);
        fill(x, y, w, h, kUIKeyboardCap);
        // The label centred on the cap, each block of a letter `block` pixels square, one
        // block between letters.
        const int block = std::max(1, std::min(h / 12, w / (6 * static_cast<int>(key.label.size()) + 1)));
        // A letter takes five blocks plus one of spacing, and the last letter needs no spacing:
        // "DEL" is 17 blocks wide. On a cap of 60 by 82 pixels a single letter gets blocks of
        // min(82 / 12, 60 / 7) = 6 pixels, so it is 30 wide and starts 15 in from the left and 20
        // down.
        const int textWidth = (6 * static_cast<int>(key.label.size()) - 1) * block;
        int left = x + (w - textWidth) / 2;
        const int top = y + (h - 7 * block) / 2;
        for (char c : key.label)
        {
            if (const Glyph* glyph = GlyphOf(c))
                for (int row = 0; row < 7; ++row)
                    for (int column = 0; column < 5;)
                    {
                        // One fill per run of set blocks in the row.
                        int end = column;
                        // Bit 4 is column 0, so the mask moves right with the column. A row 11011
                        // gives two fills, columns 0 to 1 and 3 to 4.
                        while (end < 5 && (glyph->rows[row] & (0x10 >> end)))
                            ++end;
                        if (end > column)
                            fill(left + column * block, top + row * block, (end - column) * block, block, kUIKeyboardInk);
                        // Column `end` is either clear or past the row, so the scan can resume
                        // after it. This also moves on when no block was set.
                        column = end + 1;
                    }
            // Advances even for a character without a glyph, which keeps the other letters centred
            // as measured.
            left += 6 * block;
        }
    }
}

bool UIKeyboardTakeTouches(UITouchPhase phase, UITouchSet& touches, UITouchSet& allTouches)
{
    std::map<int, int>& taken = KeyboardTouches();
    UITouchSet left;
    for (const UITouch& touch : touches)
    {
        const std::map<int, int>::iterator began = taken.find(touch.id);
        // A touch can be claimed in its began phase alone. One that starts on a view and slides
        // onto the keyboard stays with the view, and a claimed one stays claimed when it slides
        // off or the keyboard hides.
        if (phase == UITouchPhaseBegan && began == taken.end() && UIKeyboardIsVisible())
        {
            const int key = UIKeyboardKeyAt(touch.x, touch.y);
            const CGRect frame = UIKeyboardGetViewFrame();
            // The frame test catches the ground beside the keys, where the key index is -1.
            if (key >= 0 || (touch.x >= frame.x && touch.x < frame.x + frame.width && touch.y >= frame.y && touch.y < frame.y + frame.height))
            {
                taken[touch.id] = key;
                continue;
            }
        }
        if (began == taken.end())
        {
            left.push_back(touch);
            continue;
        }
        // A claimed touch in another phase, such as a move, falls past this: it types nothing and
        // is not passed on.
        if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
        {
            // Read before the erase, which invalidates the iterator. The entry is removed before
            // the key is pressed, so its removal does not depend on what typing sets off.
            const int key = began->second;
            taken.erase(began);
            // Sliding to another key before lifting types nothing, and neither does a cancelled
            // touch. If the keyboard was hidden meanwhile, the lookup gives -1 and cannot match.
            if (phase == UITouchPhaseEnded && key >= 0 && UIKeyboardKeyAt(touch.x, touch.y) == key)
                UIKeyboardPressKey(key);
        }
    }
    // Removes touches still held by the keyboard, including those that are not part of this call's
    // `touches`.
    allTouches.erase(std::remove_if(allTouches.begin(), allTouches.end(), [&](const UITouch& t) { return taken.count(t.id) != 0; }),
                     allTouches.end());
    // The ended keyboard touches are no longer in `taken`; they must not reach the views either.
    for (const UITouch& touch : touches)
        if (std::none_of(left.begin(), left.end(), [&](const UITouch& t) { return t.id == touch.id; }))
            allTouches.erase(std::remove_if(allTouches.begin(), allTouches.end(), [&](const UITouch& t) { return t.id == touch.id; }),
                             allTouches.end());
    // Replaced last, because the loop above compares the original set with what was left over.
    touches = left;
    return !touches.empty();
}
