#pragma once
// The geometry records of the view layer: rectangles and sizes in points, affine transforms.
#include <cmath>

struct CGSize
{
    float width = 0.0f;
    float height = 0.0f;
};

struct CGRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

inline CGRect CGRectMake(float x, float y, float width, float height)
{
    CGRect rect;
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    return rect;
}

// Maps (x, y) to (a x + c y + tx, b x + d y + ty), as the platform's affine transform does.
struct CGAffineTransform
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static CGAffineTransform Identity() { return CGAffineTransform(); }
    static CGAffineTransform Rotation(float radians)
    {
        CGAffineTransform t;
        t.a = std::cos(radians);
        t.b = std::sin(radians);
        t.c = -t.b;
        t.d = t.a;
        return t;
    }
};
