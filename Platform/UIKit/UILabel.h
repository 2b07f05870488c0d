#pragma once
// Stand-in for UIKit's label: a view that shows one text with its colours and alignment.
// Nothing is drawn on this system; the label keeps what it was given.
#include "Platform/UIKit/UIView.h"

#include <string>

enum UITextAlignment
{
    UITextAlignmentLeft = 0,
    UITextAlignmentCenter = 1,
    UITextAlignmentRight = 2,
};

// A colour, each channel 0 to 1.
struct UIColor
{
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 1.0f;
    static UIColor Black() { return UIColor(); }
    static UIColor White() { return UIColor{1.0f, 1.0f, 1.0f, 1.0f}; }
};

class UILabel : public UIView
{
public:
    explicit UILabel(const CGRect& frame) : UIView(frame) {}

    std::string text;
    UIColor textColor = UIColor::Black();
    UIColor backgroundColor = UIColor::White();
    UITextAlignment textAlignment = UITextAlignmentLeft;
};
