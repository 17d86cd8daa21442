// A canned-text file as it lies on disk: its entries are read (records of the
// wrong size are skipped, never read into the fields), then one is added,
// replaced and removed, and the file still reads.
#include "FuzzInput.h"

#include "appcore/CannedTexts.h"
#include "core/ProgramDirectory.h"

#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = FuzzInput::Folder();
    FuzzInput::ClearFolder();
    SetProgramDirectory(folder.c_str());
    CCannedTexts texts(CCannedTexts::autoReply);
    FuzzInput::WriteFile(texts.GetPath().c_str(), FuzzInput::Text(data, size));

    std::vector<CCannedTexts::Entry> entries;
    if (texts.ReadAll(entries)) {
        for (const CCannedTexts::Entry& entry : entries) {
            AUTOTEXTREC read;
            Require(texts.Read(entry.record, read));
            Require(read.GetSubject() == entry.text.GetSubject() && read.GetText() == entry.text.GetText());
            Require(entry.text.GetSubject().size() <= sizeof entry.text.subject &&
                    entry.text.GetText().size() <= sizeof entry.text.text);
            CCannedTexts::MakeListLine(entry.text.GetText());
            CCannedTexts::ToEditorText(entry.text.GetText());
        }
    }

    AUTOTEXTREC text;
    text.SetSubject("Away");
    text.SetText("Back at three.\r\nKim");
    int record = -1;
    Require(texts.Append(text, record));
    AUTOTEXTREC back;
    Require(texts.Read(record, back) && back.GetText() == "Back at three.\r\nKim");
    text.SetText("Back at four.");
    Require(texts.Replace(record, text));
    Require(texts.Read(record, back) && back.GetText() == "Back at four.");
    Require(texts.Remove(record));
    Require(texts.ReadAll(entries));
    return 0;
}
