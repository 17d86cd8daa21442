// A record file as it lies on disk (a message box, a canned-text file, the
// address book and its groups are all such files): opened, read whole, then
// changed, closed (compacted) and opened again. A file that opens never hands
// out a record longer than the file, and every change leaves a file that
// opens again, undamaged, with the records it should hold.
#include "FuzzInput.h"

#include "core/ProgramDirectory.h"
#include "core/WspDB.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<std::string> ReadAll(CWspDB& file)
{
    std::vector<std::string> records;
    for (int i = 0; i < file.GetCount(); ++i) {
        std::string record;
        Require(file.GetRecord(i, record) && record.size() == file.GetRecordLength(i));
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = FuzzInput::Folder();
    FuzzInput::ClearFolder();
    SetProgramDirectory(folder.c_str());
    const CString path = (folder / "Records.wsd").c_str();
    FuzzInput::WriteFile(path.c_str(), FuzzInput::Text(data, size));

    CWspDB file;
    CString problem;
    if (file.TryOpen(path, -1, problem) != CWspDB::OpenResult::opened)
        return 0;
    std::vector<std::string> records = ReadAll(file);
    std::size_t total = 0;
    for (const std::string& record : records)
        total += record.size();
    Require(total <= size);

    // Change it as the program does: append, replace the oldest, remove one.
    file.SetCapacity(-1);
    const std::string added = "added record";
    Require(file.AddRecord(added.data(), static_cast<UINT>(added.size())));
    records.push_back(added);
    const std::string replaced(records.size() % 7 + 1, 'r');
    Require(file.ReplaceRecord(0, replaced.data(), static_cast<UINT>(replaced.size())));
    records.front() = replaced;
    if (records.size() > 1) {
        Require(file.RemoveRecord(1));
        records.erase(records.begin() + 1);
    }
    file.Close();

    CWspDB again;
    Require(again.TryOpen(path, -1, problem) == CWspDB::OpenResult::opened);
    Require(ReadAll(again) == records);
    again.Close();
    return 0;
}
