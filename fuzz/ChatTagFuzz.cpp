// A chat line as a member of a chat room receives it: the fixed prefix (kind,
// length, colour, font size) and the text.
#include "FuzzInput.h"

#include "core/WSPChatTag.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CString line = FuzzInput::Text(data, size);
    CWSPChatTag in;
    in.ParseTaggedText(line);
    if (in.GetText().size() > line.size())
        std::abort();
    in.GetFontColor();

    // A line we write from any text reads back as the text, cut to what a
    // line carries.
    CWSPChatTag out;
    out.SetMV(CWSPChatTag::kPrivate);
    out.SetFontSize(12);
    out.SetFontColor(RGB(1, 2, 3));
    const CString tagged = out.MakeTaggedText(line);
    CWSPChatTag back;
    back.ParseTaggedText(tagged);
    const CString text = back.GetText();
    if (text.size() > static_cast<std::size_t>(CWSPChatTag::kMaxTextBytes) ||
        line.compare(0, text.size(), text) != 0 || back.GetMV() != CWSPChatTag::kPrivate ||
        back.GetFontSize() != 12 || back.GetFontColor() != RGB(1, 2, 3))
        std::abort();
    return 0;
}
