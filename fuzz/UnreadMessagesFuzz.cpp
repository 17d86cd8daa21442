// The file of unread messages kept for the next start, as it lies on disk:
// what it gives back fits the received list's bounds, and what is restored
// keeps and restores again the same.
#include "FuzzInput.h"

#include "appcore/ReceivedList.h"
#include "appcore/UnreadMessages.h"
#include "core/ProgramDirectory.h"
#include "core/WSPMessageData.h"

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
    FuzzInput::WriteFile(CUnreadMessages::GetPath().c_str(), FuzzInput::Text(data, size));

    CReceivedList list;
    const int restored = CUnreadMessages::Restore(list);
    Require(restored == list.GetCount());
    Require(list.GetBytes() <= CReceivedList::kMaxBytes && list.GetCount() <= CReceivedList::kMaxMessages);
    std::size_t texts = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        texts += list.GetAt(i)->GetTitle().size() + list.GetAt(i)->GetText().size();
    Require(texts <= size);

    Require(CUnreadMessages::Keep(list));
    CReceivedList again;
    Require(CUnreadMessages::Restore(again) == restored);
    for (int i = 0; i < restored; ++i) {
        const CWSPMessageData& a = *list.GetAt(i);
        const CWSPMessageData& b = *again.GetAt(i);
        Require(a.GetTitle() == b.GetTitle() && a.GetText() == b.GetText() &&
                a.GetHeader() == b.GetHeader() && a.GetPassword() == b.GetPassword() &&
                a.IsLocked() == b.IsLocked() && a.GetFileNames().GetCount() == b.GetFileNames().GetCount());
        Require(list.GetArrival(i).known == again.GetArrival(i).known &&
                list.GetArrival(i).confirmed == again.GetArrival(i).confirmed);
    }
    return 0;
}
