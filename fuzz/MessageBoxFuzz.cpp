// A message box as it lies on disk: its index file and its text file. The
// first two bytes of the input give the index file's length; it follows, and
// the rest is the text file. Whatever the files hold, the box is read, a
// message is stored (a damaged box is set aside and starts empty) and reads
// back as the newest, and nothing is written outside the program directory.
#include "FuzzInput.h"

#include "appcore/MessageBoxFiles.h"
#include "core/ProgramDirectory.h"

#include <cstdlib>
#include <filesystem>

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
    FuzzInput::Reader input(data, size);
    const std::size_t indexLength = input.Word();
    CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
    FuzzInput::WriteFile(box.GetIndexPath().c_str(), input.Slice(indexLength));
    FuzzInput::WriteFile(box.GetTextPath().c_str(), input.Rest());

    std::vector<BOXRECORD> records;
    if (box.ReadIndex(records)) {
        for (int i = 0; i < static_cast<int>(records.size()); ++i) {
            BOXRECORD record;
            CString body;
            if (box.ReadMessage(i, record, body))
                Require(body.size() <= size);
        }
    }

    Require(box.Store("Kim Minsu", "A title", "Sat,12 Dec 21:00:00", "The body", 3));
    Require(box.ReadIndex(records) && !records.empty() && records.size() <= 3);
    const int newest = static_cast<int>(records.size()) - 1;
    Require(records.back().GetWho() == "Kim Minsu" && records.back().GetTitle() == "A title");
    BOXRECORD record;
    CString body;
    Require(box.ReadMessage(newest, record, body) && body == "The body");
    Require(box.DeleteMessage(newest));

    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        Require(FuzzInput::IsInside(entry.path()));
    return 0;
}
