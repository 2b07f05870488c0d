/*
 * Showing an alert appends a copy of its record to a shared list and prints it, without blocking;
 * showing it twice records it twice.
 */
#include "Platform/UIKit/UIAlertView.h"

#include <cstdio>

namespace
{
std::vector<UIAlertViewRecord> s_Shown;
}

void UIAlertView::Show()
{
    s_Shown.push_back(m_Record);
    std::printf("Alert: %s | %s | [%s]\n", m_Record.title.c_str(), m_Record.message.c_str(), m_Record.button.c_str());
    std::fflush(stdout);
}

std::vector<UIAlertViewRecord> UIAlertViewGetShown()
{
    return s_Shown;
}

void UIAlertViewClearShown()
{
    s_Shown.clear();
}
