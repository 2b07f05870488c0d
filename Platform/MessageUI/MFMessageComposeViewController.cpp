/*
 * Keeps one process-wide answer to whether text can be sent, and passes a finish result to the
 * delegate of the sheet a presenter shows.
 */
#include "Platform/MessageUI/MFMessageComposeViewController.h"

namespace
{
bool s_CanSendText = false;
}

bool MFMessageComposeViewController::CanSendText()
{
    return s_CanSendText;
}

void MFSetCanSendText(bool canSend)
{
    s_CanSendText = canSend;
}

bool MFMessageComposeFinish(UIViewController* presenter, int result)
{
    // The cast gives null for another kind of controller.
    MFMessageComposeViewController* sheet = presenter != nullptr ? dynamic_cast<MFMessageComposeViewController*>(presenter->GetModalViewController()) : nullptr;
    if (sheet == nullptr || sheet->messageComposeDelegate == nullptr)
        return false;
    sheet->messageComposeDelegate->MessageComposeDidFinish(sheet, result);
    return true;
}
