/*
 * Walks the fields of the style records for writing, reading, ID remapping and type tree building.
 * Each record has one templated Transfer that serves all four, so they share a single field order.
 * GUIStyle's walk passes its states and offsets on as nested records, and references go through
 * one helper. The sequence of calls is the stored layout, so moving, adding or dropping a call or
 * an Align changes the format for data already saved.
 */
#include "Runtime/IMGUI/Style/GUIStyle.h"

#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// A reference held as an instance ID: "PPtr<Type>" with its two SInt32 in the type tree, the
// reference form of the stream in the other kinds.
template<class TransferFunction>
void TransferStyleReference(TransferFunction& transfer, int32_t& instanceID, const char* name, const char* typeName)
{
    // The type tree branch needs only the name and type and leaves instanceID untouched; the other
    // branch passes the ID by reference, so a read or remap can replace it.
    if constexpr (TransferFunction::kIsTypeTreeTransfer)
        transfer.TransferHiddenPPtr(name, typeName, 0);
    else
    {
        transfer.TransferPPtr(instanceID);
    }
}
}

template<class TransferFunction>
void RectOffset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(left, "m_Left");
    transfer.Transfer(right, "m_Right");
    transfer.Transfer(top, "m_Top");
    transfer.Transfer(bottom, "m_Bottom");
}

template<class TransferFunction>
void GUIStyleState::Transfer(TransferFunction& transfer)
{
    TransferStyleReference(transfer, background, "m_Background", "PPtr<Texture2D>");
    transfer.Transfer(textColor, "m_TextColor");
}

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    // Indexed by the state enum, so both must keep the same order: index 5 is kOnHover and
    // "m_OnHover".
    static const char* const kStateNames[kStateCount] = {
        "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused",
    };
    static const char* const kOffsetNames[kOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};

    if constexpr (TransferFunction::kIsTypeTreeTransfer)
        transfer.TransferHiddenString("m_Name", 0);
    else
        transfer.Transfer(m_Name, "m_Name");
    // A name can have any number of bytes, so the padding realigns the stream before the first
    // state.
    transfer.Align();
    for (int i = 0; i < kStateCount; ++i)
        transfer.Transfer(m_States[i], kStateNames[i]);
    for (int i = 0; i < kOffsetCount; ++i)
        transfer.Transfer(m_Offsets[i], kOffsetNames[i]);
    // Stored order differs from declaration order here: size and style follow the font, though the
    // class declares them after m_FixedHeight.
    TransferStyleReference(transfer, m_Font, "m_Font", "PPtr<Font>");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    // The two flags are packed together and padded once; an Align between them would shift
    // everything after.
    transfer.Align();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
}

// The template bodies are visible only in this source file, so other files link against these
// instantiations; a further transfer kind needs its own line here.
#define MIREL_INSTANTIATE_STYLE_TRANSFER(Record) \
    template void Record::Transfer(BinaryWriteTransfer& transfer); \
    template void Record::Transfer(BinaryReadTransfer& transfer); \
    template void Record::Transfer(RemapTransfer& transfer); \
    template void Record::Transfer(TypeTreeTransfer& transfer);

MIREL_INSTANTIATE_STYLE_TRANSFER(RectOffset)
MIREL_INSTANTIATE_STYLE_TRANSFER(GUIStyleState)
MIREL_INSTANTIATE_STYLE_TRANSFER(GUIStyle)
#undef MIREL_INSTANTIATE_STYLE_TRANSFER
