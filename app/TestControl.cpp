#include "app/TestControl.h"

#include "app/ConfirmDlg.h"
#include "app/NoticeWnd.h"
#include "app/ReceiveMessageDlg.h"
#include "app/WspDlg.h"
#include "buddy/BuddyGroupPage.h"
#include "buddy/BuddyListDlg.h"
#include "buddy/BuddyPersonPage.h"
#include "buddy/BuddySheet.h"
#include "chat/DPChatDlg.h"
#include "chat/PrivateChatDlg.h"
#include "chat/ReceiveChatRequestDlg.h"
#include "chat/RoomDlg.h"
#include "chat/SendChatRequestDlg.h"
#include "chatcore/DPChat.h"
#include "contactscore/AddressBookFiles.h"
#include "contactsui/IPAddressCtrl.h"
#include "contactsui/NetworkDlg.h"
#include "controls/ColorEdit.h"
#include "controls/NewComboBox.h"
#include "controls/NewRichEdit.h"
#include "controls/RichEditEx.h"
#include "messenger/Messenger.h"
#include "platform/base/Environment.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "transfer/FileProgressDlg.h"
#include "transfer/FileTransferDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Print(const CString& line)
{
    std::printf("tandemwisp: %s\n", line.c_str());
    std::fflush(stdout);
}

// One line per value: new lines are written as "\n".
CString OneLine(CString text)
{
    text.Replace("\\", "\\\\");
    text.Replace("\n", "\\n");
    return text;
}

CString FromOneLine(const CString& text)
{
    CString result;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == '\\' && i + 1 < text.GetLength()) {
            result += text[i + 1] == 'n' ? '\n' : text[i + 1];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// The monotonic clock, shared with the benchmark that reads these events.
long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

CString ColorText(const QColor& color)
{
    return StringFormat("%d %d %d", color.red(), color.green(), color.blue());
}

// The text and the colours an edit shows: its palette and the format of its first character.
CString DescribeEdit(const QWidget* parent, int id)
{
    const auto* edit = GetDlgItemAs<QTextEdit>(parent, id);
    if (!edit)
        return "none";
    QTextCursor start(edit->document());
    start.movePosition(QTextCursor::Start);
    start.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat format = start.charFormat();
    const QColor text = format.hasProperty(QTextFormat::ForegroundBrush)
                            ? format.foreground().color()
                            : edit->palette().color(QPalette::Text);
    return OneLine(FromQString(edit->toPlainText())) + "|text=" + ColorText(text) +
           "|background=" + ColorText(edit->palette().color(QPalette::Base));
}

QDialog* ActiveDialog()
{
    return qobject_cast<QDialog*>(QApplication::activeModalWidget());
}

// The item of the open dialog's tree with that text.
QTreeWidgetItem* FindModalTreeItem(const CString& text, QTreeWidget** tree)
{
    QDialog* dialog = ActiveDialog();
    *tree = dialog ? dialog->findChild<QTreeWidget*>() : nullptr;
    if (!*tree)
        return nullptr;
    const auto found = (*tree)->findItems(ToQString(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// Reports, once, when a posted mouse release reaches its widget: "event click
// ID NS", NS on the monotonic clock.
class ClickProbe : public QObject
{
public:
    ClickProbe(QWidget* target, CString id) : QObject(target), m_id(std::move(id))
    {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && !m_bDone) {
            m_bDone = true;
            Print("event click " + m_id + StringFormat(" %lld", MonotonicNanoseconds()));
            deleteLater();
        }
        return false;
    }

private:
    CString m_id;
    bool m_bDone = false;
};

// The widgets of the send window and the windows it opened, as the user
// finds them: by control id, or among the windows on the screen.

// The open window of type T, shown or hidden; none once it is closed.
template <typename T> T* OpenWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget); window && window->IsWindow())
            return window;
    return nullptr;
}

QTextEdit* TitleField(const CWspDlg& w)
{
    return GetDlgItemAs<QTextEdit>(&w, CWspDlg::IDC_TITLE);
}

QComboBox* RecipientBox(const CWspDlg& w)
{
    return GetDlgItemAs<QComboBox>(&w, CWspDlg::IDC_RECIPIENT);
}

CFileTransferDlg* FileOfferWindow(const CWspDlg& w)
{
    return w.findChild<CFileTransferDlg*>(QString(), Qt::FindDirectChildrenOnly);
}

CFileProgressDlg* FileProgressWindow(const CWspDlg& w)
{
    return w.findChild<CFileProgressDlg*>(QString(), Qt::FindDirectChildrenOnly);
}

CBuddySheet* BuddySheet()
{
    CBuddyListDlg* window = OpenWindow<CBuddyListDlg>();
    return window ? window->GetSheet() : nullptr;
}

void ClickButton(const QWidget* window, int id)
{
    if (auto* button = window ? GetDlgItemAs<QAbstractButton>(window, id) : nullptr)
        button->click();
}

void PressKey(QWidget* widget, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// "LEFT|RIGHT": the two halves of an argument; without a bar all is LEFT.
std::pair<CString, CString> SplitAtBar(const CString& argument)
{
    const int bar = argument.Find('|');
    if (bar < 0)
        return {argument, CString()};
    return {argument.Left(bar), argument.Mid(bar + 1)};
}

// The send window.

void TypeTitle(CWspDlg& w, const CString& text)
{
    if (QTextEdit* title = TitleField(w))
        title->setPlainText(ToQString(text));
    w.ApplyColors();
}

void TypeBody(CWspDlg& w, const CString& text)
{
    if (auto* body = GetDlgItemAs<QTextEdit>(&w, CWspDlg::IDC_BODY))
        body->setPlainText(ToQString(text));
    w.ApplyColors();
}

// Typed over what the box held, which forgets where the old recipient came
// from; Delete then takes back whatever the box completed from its history.
void TypeRecipient(CWspDlg& w, const CString& text)
{
    QComboBox* box = RecipientBox(w);
    if (!box)
        return;
    QLineEdit* edit = box->lineEdit();
    edit->selectAll();
    edit->insert(ToQString(text));
    PressKey(edit, Qt::Key_Delete);
}

// "NAME,NAME...": the computers checked in the network window.
void PickNetworkComputers(CWspDlg& w, const CString& names)
{
    CStringList computers;
    for (int start = 0; start <= names.GetLength();) {
        int comma = names.Find(',', start);
        if (comma < 0)
            comma = names.GetLength();
        computers.AddTail(names.Mid(start, comma - start));
        start = comma + 1;
    }
    static_cast<CMessageDraft&>(w).SetNetworkRecipients(computers);
}

// A password locks the next message; none takes the lock off.
void LockMessage(CWspDlg& w, const CString& password)
{
    w.SetPrivateMessage(password.IsEmpty() ? FALSE : TRUE, password);
}

void ChooseReceiveMode(CWspDlg& w, const CString& mode)
{
    w.SetReceiveMode(std::atoi(mode.c_str()));
}

// "TITLE|TEXT".
void SetAutoReply(CWspDlg& w, const CString& message)
{
    const auto [title, text] = SplitAtBar(message);
    w.GetMessenger().SetAutoReplyMessage(title, text);
}

void ClickStamp(CWspDlg& w, const CString&)
{
    Print(StringFormat("event send %lld", MonotonicNanoseconds()));
    ClickButton(&w, CWspDlg::IDC_SENDSTAMP);
}

void PressReturnInRecipient(CWspDlg& w, const CString&)
{
    if (QComboBox* box = RecipientBox(w))
        PressKey(box->lineEdit(), Qt::Key_Return);
}

void ClickWindowButton(CWspDlg& w, const CString& id)
{
    ClickButton(&w, std::atoi(id.c_str()));
}

// An item of the menu that a button opened, by command number.
void PickMenuItem(CWspDlg& w, const CString& command)
{
    if (QMenu* menu = w.GetOpenMenu())
        if (QAction* item = FindMenuItem(menu, static_cast<UINT>(std::atoi(command.c_str())))) {
            menu->hide();
            item->trigger();
        }
}

void AttachFile(CWspDlg& w, const CString& path)
{
    w.AddAttachment(path);
}

// A click on the title field, posted behind whatever waits in the event
// loop; "event click ID NS" once the window has it.
void ProbeClick(CWspDlg& w, const CString& id)
{
    QTextEdit* title = TitleField(w);
    if (!title)
        return;
    QWidget* target = title->viewport();
    new ClickProbe(target, id);
    const QPointF at(4, 4);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// An options change as the sheet's Ok saves it: the company name and the
// e-mail address, changed together.
void SaveOptions(CWspDlg& w, const CString& company)
{
    CWspSettings& settings = static_cast<CSkinSettings&>(w).GetSettings();
    settings.m_strCompany = company;
    settings.m_strEMail = company + "@example.org";
    Print((settings.SaveSettings() ? "options saved " : "options failed ") + OneLine(company));
}

// The address book window's way: read the whole book, add a person and make
// it a member of the group "Added", save every file.
void AddToAddressBook(CWspDlg&, const CString& name)
{
    CAddressBookFiles book;
    bool saved = false;
    if (book.Load()) {
        book.m_persons.push_back(CAddressBookFiles::MakeBuddyPerson(name, "10.1.2.3"));
        int group = book.FindGroup("Added");
        if (group < 0) {
            book.m_groups.push_back({"Added", {}});
            group = static_cast<int>(book.m_groups.size()) - 1;
        }
        ADDRMEMBER member;
        member.SetName(name);
        member.personIndex = static_cast<std::int32_t>(book.m_persons.size()) - 1;
        book.m_groups[static_cast<std::size_t>(group)].members.push_back(member);
        saved = book.Save() != FALSE;
    }
    Print((saved ? "book added " : "book failed ") + OneLine(name));
}

// The dialog shown.

// Types into its (first) edit.
void TypeInModal(CWspDlg&, const CString& text)
{
    if (QDialog* dialog = ActiveDialog())
        if (auto* edit = dialog->findChild<QLineEdit*>())
            edit->setText(ToQString(text));
}

// Picks row N of its list or of its tree.
void PickModalRow(CWspDlg&, const CString& number)
{
    const int row = std::atoi(number.c_str());
    if (QDialog* dialog = ActiveDialog()) {
        if (auto* list = dialog->findChild<QListWidget*>())
            list->setCurrentRow(row);
        else if (auto* rows = dialog->findChild<QTreeWidget*>())
            rows->setCurrentItem(rows->topLevelItem(row));
    }
}

// Clicks its button captioned "Ok" or "Cancel"; a dialog without one is
// accepted or rejected as its keys would.
void AnswerModal(bool ok)
{
    QDialog* dialog = ActiveDialog();
    if (!dialog)
        return;
    const QString wanted = ok ? QStringLiteral("ok") : QStringLiteral("cancel");
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text().remove('&').compare(wanted, Qt::CaseInsensitive) == 0) {
            button->click();
            return;
        }
    }
    if (ok)
        dialog->accept();
    else
        dialog->reject();
}

void ConfirmModal(CWspDlg&, const CString&)
{
    AnswerModal(true);
}

void CancelModal(CWspDlg&, const CString&)
{
    AnswerModal(false);
}

// Opens a workgroup of the network window.
void ExpandModalItem(CWspDlg&, const CString& name)
{
    QTreeWidget* tree = nullptr;
    if (QTreeWidgetItem* item = FindModalTreeItem(name, &tree))
        if (auto* network = qobject_cast<CNetworkDlg*>(ActiveDialog()))
            network->ExpandWorkgroup(item);
}

// Selects the item and toggles its check as the Space key does.
void CheckModalItem(CWspDlg&, const CString& name)
{
    QTreeWidget* tree = nullptr;
    if (QTreeWidgetItem* item = FindModalTreeItem(name, &tree)) {
        tree->setCurrentItem(item);
        PressKey(tree, Qt::Key_Space, QStringLiteral(" "));
    }
}

void ClickModalControl(CWspDlg&, const CString& id)
{
    if (QDialog* dialog = ActiveDialog())
        ClickButton(dialog, std::atoi(id.c_str()));
}

// "ID TEXT": fills the edit of that number.
void FillModalField(CWspDlg&, const CString& argument)
{
    const int space = argument.Find(' ');
    const int id = std::atoi(argument.Left(space < 0 ? argument.GetLength() : space).c_str());
    if (QDialog* dialog = ActiveDialog())
        if (auto* edit = GetDlgItemAs<QLineEdit>(dialog, id))
            edit->setText(ToQString(space < 0 ? CString() : argument.Mid(space + 1)));
}

void FillModalAddress(CWspDlg&, const CString& address)
{
    if (QDialog* dialog = ActiveDialog())
        if (auto* control = dialog->findChild<CIPAddressCtrl*>())
            control->SetAddress(address);
}

// The received window.

void RevealPrivate(CWspDlg&, const CString&)
{
    if (CReceiveMessageDlg* received = OpenWindow<CReceiveMessageDlg>())
        received->OnShowPrivate();
}

// The message shown, as its Delete button does; "delete all" deletes until
// the window closes.
void DeleteShown(CWspDlg&, const CString& argument)
{
    do {
        CReceiveMessageDlg* received = OpenWindow<CReceiveMessageDlg>();
        if (!received)
            break;
        received->OnDelete();
    } while (argument == "all");
    Print("deleted");
}

// The shown message, as the Store button does; "stored TITLE" once it is in
// the box files and gone from the list.
void StoreShown(CWspDlg& w, const CString&)
{
    CReceiveMessageDlg* received = OpenWindow<CReceiveMessageDlg>();
    if (!received)
        return;
    CReceivedList& list = w.GetMessenger().GetReceivedList();
    const CWSPMessageData* record = list.GetShown();
    const CString title = record ? record->GetTitle() : CString();
    received->OnStore();
    if (record && !list.Contains(record))
        Print("stored " + OneLine(title));
}

// Answers as a user who deletes files' messages for good: OK to stopping
// or refusing the files (OK/Cancel), No to removing files already received
// (Yes/No); every other question goes to the prompt it stands in for.
class CDeletingPrompt : public CPrompt
{
public:
    explicit CDeletingPrompt(CPrompt& others) : m_others(others) {}
    int MessageBox(QWidget* parent, const CString& text, const CString& caption, UINT type) override
    {
        if ((type & 0xF) == MB_OKCANCEL)
            return IDOK;
        if ((type & 0xF) == MB_YESNO)
            return IDNO;
        return m_others.MessageBox(parent, text, caption, type);
    }
    bool ChooseFiles(QWidget* parent, const CFileDialogRequest& request, CStringList& paths) override
    {
        return m_others.ChooseFiles(parent, request, paths);
    }
    bool ChooseFolder(QWidget* parent, const CFolderRequest& request, CString& folder) override
    {
        return m_others.ChooseFolder(parent, request, folder);
    }
    bool ChooseColor(QWidget* parent, COLORREF initial, COLORREF& color) override
    {
        return m_others.ChooseColor(parent, initial, color);
    }
    bool ChoosePrinter(QWidget* parent, QPrinter& printer) override
    {
        return m_others.ChoosePrinter(parent, printer);
    }

private:
    CPrompt& m_others;
};

// Delete until no message is left, confirming that the files of a message
// still waiting for them are given up (the files that arrived stay on the
// disk); "deleted N".
void DeleteAll(CWspDlg& w, const CString&)
{
    CDeletingPrompt prompt(GetPrompt());
    const CScopedPrompt scoped(prompt);
    CReceivedList& list = w.GetMessenger().GetReceivedList();
    int deleted = 0;
    // The newest is shown, so each Delete takes the last of the list.
    while (OpenWindow<CReceiveMessageDlg>() && !list.IsEmpty()) {
        const int before = list.GetCount();
        // A Delete that stops a running reception leaves its message, listing
        // what arrived; the next Delete removes it.
        for (int tries = 0; tries < 2 && list.GetCount() >= before && OpenWindow<CReceiveMessageDlg>();
             ++tries)
            OpenWindow<CReceiveMessageDlg>()->OnDelete();
        if (list.GetCount() >= before)
            break;
        ++deleted;
    }
    Print(StringFormat("deleted %d", deleted));
}

// Its close box: the window hides, its messages stay.
void CloseReceived(CWspDlg&, const CString&)
{
    if (CReceiveMessageDlg* received = OpenWindow<CReceiveMessageDlg>())
        received->close();
}

// The shown message's reception, stopped as its Delete does once the user
// confirmed: the message stays with what arrived.
void StopReception(CWspDlg& w, const CString&)
{
    CReceiveMessageDlg* received = OpenWindow<CReceiveMessageDlg>();
    if (const CWSPMessageData* record = received ? received->GetMessage() : nullptr)
        w.GetMessenger().StopFileReception(*record);
}

// The progress window's Cancel, confirmed.
void StopFileSend(CWspDlg& w, const CString&)
{
    if (CFileProgressDlg* progress = FileProgressWindow(w))
        progress->Stop();
}

// Private chat.

// "NAME|IP".
void RequestChat(CWspDlg& w, const CString& argument)
{
    const auto [name, ip] = SplitAtBar(argument);
    static_cast<CChatServices&>(w).RequestPrivateChat(name, ip);
}

void StopChatRequest(CWspDlg&, const CString&)
{
    ClickButton(OpenWindow<CSendChatRequestDlg>(), CSendChatRequestDlg::IDC_STOP);
}

void AcceptChat(CWspDlg&, const CString&)
{
    ClickButton(OpenWindow<CReceiveChatRequestDlg>(), CReceiveChatRequestDlg::IDC_ACCEPT);
}

void RejectChat(CWspDlg&, const CString&)
{
    ClickButton(OpenWindow<CReceiveChatRequestDlg>(), CReceiveChatRequestDlg::IDC_REJECT);
}

void CloseChat(CWspDlg&, const CString&)
{
    ClickButton(OpenWindow<CPrivateChatDlg>(), CResizingDlg::kCloseButtonId);
}

// Types the line into the chat's input line and presses Return.
void SayInChat(CWspDlg&, const CString& text)
{
    if (CPrivateChatDlg* chat = OpenWindow<CPrivateChatDlg>()) {
        chat->GetInput()->setText(ToQString(text));
        PressKey(chat->GetInput(), Qt::Key_Return);
    }
}

// Chat rooms.

void StartMultiChat(CWspDlg& w, const CString&)
{
    w.OnCommand(CWspDlg::ID_MULTI_CHAT);
}

void SelectRoom(CWspDlg&, const CString& row)
{
    if (CRoomDlg* room = OpenWindow<CRoomDlg>())
        room->GetRoomList()->setCurrentItem(room->GetRoomList()->topLevelItem(std::atoi(row.c_str())));
}

void JoinRoom(CWspDlg&, const CString&)
{
    if (CRoomDlg* room = OpenWindow<CRoomDlg>())
        room->OnJoin();
}

void MakeRoom(CWspDlg&, const CString&)
{
    if (CRoomDlg* room = OpenWindow<CRoomDlg>())
        room->OnMake();
}

// "R G B": the colour of the user's next lines.
void ChooseRoomColour(CWspDlg&, const CString& colour)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    if (CDPChatDlg* chat = OpenWindow<CDPChatDlg>();
        chat && std::sscanf(colour.c_str(), "%d %d %d", &red, &green, &blue) == 3)
        chat->SetFontColour(RGB(red, green, blue));
}

// Typed into the input line and sent with Enter.
void SayInRoom(CWspDlg&, const CString& text)
{
    if (CDPChatDlg* chat = OpenWindow<CDPChatDlg>()) {
        chat->GetInput()->setText(ToQString(text));
        PressKey(chat->GetInput(), Qt::Key_Return);
    }
}

// The chat-room window, or else the room list, closed as its button closes it.
void CloseRoom(CWspDlg&, const CString&)
{
    if (CDPChatDlg* chat = OpenWindow<CDPChatDlg>())
        chat->OnCloseButton();
    else if (CRoomDlg* list = OpenWindow<CRoomDlg>())
        list->OnCloseButton();
}

// The buddy window; each command says "control no buddy window" without it.

// "NAME|IP"; "buddy added NAME" once the buddy is in the person file.
void AddBuddy(CWspDlg&, const CString& argument)
{
    CBuddySheet* sheet = BuddySheet();
    if (!sheet) {
        Print("control no buddy window");
        return;
    }
    const auto [name, ip] = SplitAtBar(argument);
    OpenWindow<CBuddyListDlg>()->AddMember(name, ip);
    if (sheet->GetBuddyList().Contains(name, ip))
        Print("buddy added " + name);
}

// "GROUP|MEMBER,IP;MEMBER,IP...".
void AddBuddyGroup(CWspDlg&, const CString& argument)
{
    if (!BuddySheet()) {
        Print("control no buddy window");
        return;
    }
    const auto [group, members] = SplitAtBar(argument);
    std::vector<BUDDYPICK> picks;
    for (int start = 0; start < members.GetLength();) {
        int end = members.Find(';', start);
        if (end < 0)
            end = members.GetLength();
        const CString pick = members.Mid(start, end - start);
        const int comma = pick.Find(',');
        picks.push_back({pick.Left(comma), pick.Mid(comma + 1)});
        start = end + 1;
    }
    OpenWindow<CBuddyListDlg>()->AddGroup(group, picks);
}

void SelectBuddyTab(CWspDlg&, const CString& tab)
{
    if (CBuddySheet* sheet = BuddySheet())
        sheet->SelectTab(std::atoi(tab.c_str()));
    else
        Print("control no buddy window");
}

// Send 'To' on the row of the person NAME.
void SendToBuddyPerson(CWspDlg&, const CString& name)
{
    CBuddySheet* sheet = BuddySheet();
    if (!sheet) {
        Print("control no buddy window");
        return;
    }
    CBuddyPersonPage* persons = sheet->GetPersonPage();
    for (int row = 0; row < persons->GetItemCount(); ++row) {
        if (persons->GetItemName(row) == name) {
            persons->SelectRow(row);
            persons->OnSendTo();
        }
    }
}

// "GROUP|NAME": Send 'To' on that member of the group.
void SendToBuddyMember(CWspDlg&, const CString& argument)
{
    CBuddySheet* sheet = BuddySheet();
    if (!sheet) {
        Print("control no buddy window");
        return;
    }
    const auto [groupName, memberName] = SplitAtBar(argument);
    CBuddyGroupPage* groups = sheet->GetGroupPage();
    if (QTreeWidgetItem* group = groups->FindGroup(groupName)) {
        for (int m = 0; m < group->childCount(); ++m) {
            if (FromQString(group->child(m)->text(0)) == memberName) {
                groups->SetCurrent(group->child(m));
                groups->OnSendTo();
            }
        }
    }
}

// Answers.

void PrintFloodStats(CWspDlg& w, const CString&)
{
    CMessenger& m = w.GetMessenger();
    Print(StringFormat("flood-stats received=%llu kept=%d dropped=%llu told=%d unhandled=%llu",
                       static_cast<unsigned long long>(m.GetPopupsReceived()), m.GetReceivedList().GetCount(),
                       static_cast<unsigned long long>(m.GetReceivedList().GetDroppedCount()),
                       m.WasReceivedFullTold() ? 1 : 0,
                       static_cast<unsigned long long>(m.GetDatagramsDropped())));
}

// The window thread kept from its event loop for the given milliseconds, as
// a long piece of work would keep it; "busy done" after.
void KeepBusy(CWspDlg&, const CString& milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(milliseconds.c_str())));
    Print("busy done");
}

void PrintCount(CWspDlg& w, const CString&)
{
    Print(StringFormat("count %d", w.GetMessenger().GetReceivedList().GetCount()));
}

void DumpBuddies()
{
    CBuddyListDlg* window = OpenWindow<CBuddyListDlg>();
    CBuddySheet* sheet = window ? window->GetSheet() : nullptr;
    if (!sheet)
        return;
    Print(StringFormat("buddy window visible=%d|tab=%d", window->isVisible() ? 1 : 0, sheet->GetCurSel()));
    CBuddyPersonPage* persons = sheet->GetPersonPage();
    for (int row = 0; row < persons->GetItemCount(); ++row)
        Print("buddy person " + persons->GetItemName(row) + "|" + persons->GetItemIP(row) +
              StringFormat("|%d", persons->GetItemImage(row)));
    QTreeWidget* tree = sheet->GetGroupPage()->GetTree();
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        Print("buddy group " + FromQString(group->text(0)) +
              StringFormat("|%d", CBuddyGroupPage::GetItemImage(group)));
        for (int m = 0; m < group->childCount(); ++m)
            Print("buddy member " + FromQString(group->text(0)) + "|" +
                  FromQString(group->child(m)->text(0)) +
                  StringFormat("|%d", CBuddyGroupPage::GetItemImage(group->child(m))));
    }
}

// The state, between "dump begin" and "dump end".
void Dump(CWspDlg& w, const CString&)
{
    CMessenger& m = w.GetMessenger();
    Print("dump begin");
    Print(StringFormat("mode %d", m.GetReceiveMode()));
    Print("autoreply " + OneLine(m.GetAutoReplyMessage().GetTitle()) + "|" +
          OneLine(m.GetAutoReplyMessage().GetText()));
    if (QMenu* menu = w.GetOpenMenu())
        Print(StringFormat("menu open %d", static_cast<int>(menu->actions().size())));
    Print("messageid " + w.GetMessageId());
    Print(StringFormat("received %d", m.GetReceivedList().GetCount()));
    Print(StringFormat(
        "held back answers=%llu autoreplies=%llu",
        static_cast<unsigned long long>(m.GetAnswerLimiter().GetHeldBack(CAnswerLimiter::kAnswer)),
        static_cast<unsigned long long>(m.GetAnswerLimiter().GetHeldBack(CAnswerLimiter::kAutoReply))));
    Print(StringFormat("receipts dropped %llu",
                       static_cast<unsigned long long>(m.GetReceiptMatcher().GetDropped())));
    for (int i = 0; i < m.GetReceivedList().GetCount(); ++i) {
        const CWSPMessageData* record = m.GetReceivedList().GetAt(i);
        Print("record title=" + OneLine(record->GetTitle()) + "|text=" + OneLine(record->GetText()) +
              "|from=" + record->GetUserName() + "|computer=" + record->GetComputerName() +
              "|ip=" + record->GetSenderIP() + "|id=" + record->GetMessageId() +
              StringFormat("|locked=%d|files=%d", record->IsLocked() ? 1 : 0, record->HasFiles() ? 1 : 0) +
              "|tf=" + record->GetTF() + "|tb=" + record->GetTB() + "|xf=" + record->GetXF() +
              "|xb=" + record->GetXB() + "|auto=" + (record->GetHeader().Find("AR:") >= 0 ? "1" : "0"));
    }
    for (int i = 0; i < m.GetReceivedList().GetCount(); ++i) {
        const CWSPMessageData* record = m.GetReceivedList().GetAt(i);
        if (!record->HasFiles())
            continue;
        CString names;
        for (const CString& name : record->GetFileNames())
            names += (names.IsEmpty() ? "" : ",") + name;
        Print(StringFormat("files %d state=%d|count=%d|receiving=%d|names=", i, record->GetState(),
                           record->GetIndex(), m.IsReceivingFiles(*record) ? 1 : 0) +
              names);
    }
    if (CFileTransferDlg* offer = FileOfferWindow(w)) {
        for (int row = 0; row < offer->GetCount(); ++row)
            Print("offer " + offer->GetName(row) + "|" + offer->GetAddress(row));
    }
    if (CFileProgressDlg* progress = FileProgressWindow(w)) {
        Print(StringFormat("sending busy=%d", progress->IsBusy() ? 1 : 0));
        for (int row = 0; row < progress->GetRowCount(); ++row)
            Print(StringFormat("sendrow %d state=%d|pos=%d|", row, static_cast<int>(progress->GetState(row)),
                               progress->GetPos(row)) +
                  progress->GetAddress(row));
    }
    if (CReceiveMessageDlg* dialog = OpenWindow<CReceiveMessageDlg>()) {
        Print(StringFormat("window visible=%d", dialog->isVisible() ? 1 : 0));
        Print("shown title=" + DescribeEdit(dialog, CReceiveMessageDlg::IDC_TITLE));
        Print("shown body=" + DescribeEdit(dialog, CReceiveMessageDlg::IDC_BODY));
        if (dialog->HasProgressArea())
            Print("filearea progress label=" + GetDlgItemText(dialog, CReceiveMessageDlg::IDC_FILE_LABEL) +
                  "|count=" + GetDlgItemText(dialog, CReceiveMessageDlg::IDC_FILE_COUNT));
        if (QTreeWidget* files = dialog->GetFileList())
            Print(StringFormat("filearea list=%d", files->topLevelItemCount()));
    }
    if (CConfirmDlg* confirm = OpenWindow<CConfirmDlg>()) {
        for (int row = 0; row < confirm->GetItemCount(); ++row)
            Print("confirm " + confirm->GetItemText(row));
    }
    Print(StringFormat("chat busy=%d", m.IsPrivateChatBusy() ? 1 : 0));
    if (CSendChatRequestDlg* calling = OpenWindow<CSendChatRequestDlg>())
        Print("chatrequest out " + calling->GetName() + "|" + calling->GetAddress() + "|" +
              GetDlgItemText(calling, CChatRequestDlg::IDC_TEXT));
    if (CReceiveChatRequestDlg* called = OpenWindow<CReceiveChatRequestDlg>())
        Print("chatrequest in " + called->GetName() + "|" + called->GetAddress() + "|" +
              GetDlgItemText(called, CChatRequestDlg::IDC_TEXT) +
              StringFormat("|ringing=%d", called->IsRinging() ? 1 : 0));
    if (CPrivateChatDlg* chat = OpenWindow<CPrivateChatDlg>()) {
        Print("chatwindow " + chat->GetPeerName() + "|" + chat->GetPeerAddress() +
              StringFormat("|dropped=%llu", static_cast<unsigned long long>(chat->GetDroppedCount())));
        for (QTextBlock block = chat->GetTranscript()->document()->begin(); block.isValid();
             block = block.next())
            if (!block.text().isEmpty())
                Print("chatline " + OneLine(FromQString(block.text())));
    }
    DumpBuddies();
    if (CRoomDlg* room = OpenWindow<CRoomDlg>()) {
        Print("roomlist open");
        const QTreeWidget* rooms = room->GetRoomList();
        for (int row = 0; row < rooms->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = rooms->topLevelItem(row);
            Print("roomrow " + FromQString(item->text(0)) + "|" + FromQString(item->text(1)) + "|" +
                  FromQString(item->text(2)));
        }
        for (int row = 0; row < room->GetPlayerList()->count(); ++row)
            Print("player " + FromQString(room->GetPlayerList()->item(row)->text().trimmed()));
    }
    if (CDPChatDlg* chat = OpenWindow<CDPChatDlg>()) {
        Print("chatroom room=" + chat->GetRoomName() + "|nick=" + chat->GetNickName() +
              StringFormat("|host=%d", w.GetDPChat() && w.GetDPChat()->IsHost() ? 1 : 0));
        for (int row = 0; row < chat->GetMembers()->count(); ++row)
            Print("member " + FromQString(chat->GetMembers()->item(row)->text()));
        // Each transcript line with the colour of its last run: the text's.
        for (QTextBlock block = chat->GetTranscript()->document()->begin(); block.isValid();
             block = block.next()) {
            QColor colour;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                colour = it.fragment().charFormat().foreground().color();
            if (!block.text().isEmpty())
                Print("roomline " + OneLine(FromQString(block.text())) + "|" + ColorText(colour));
        }
    }
    if (const QComboBox* box = RecipientBox(w))
        Print("recipient " + OneLine(FromQString(box->currentText())));
    for (QWidget* window : QApplication::topLevelWidgets())
        if (const auto* notice = qobject_cast<CNoticeWnd*>(window); notice && notice->isVisible())
            Print("notice " + OneLine(notice->GetShownText()));
    if (QWidget* modal = QApplication::activeModalWidget()) {
        Print(CString("modal ") + modal->metaObject()->className());
        // A tree in it: each item with its depth and check (0 clear, 1 partly, 2 checked).
        if (const auto* tree = modal->findChild<QTreeWidget*>()) {
            std::function<void(const QTreeWidgetItem*, int)> print = [&](const QTreeWidgetItem* item,
                                                                         int depth) {
                Print(StringFormat("tree %d %d ", depth, static_cast<int>(item->checkState(0))) +
                      FromQString(item->text(0)));
                for (int i = 0; i < item->childCount(); ++i)
                    print(item->child(i), depth + 1);
            };
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                print(tree->topLevelItem(i), 0);
        }
    }
    // Every window the user sees, by class: none while the copy sits in the
    // tray (or, with no tray, minimised).
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->isMinimized())
            Print(CString("toplevel ") + window->metaObject()->className());
    Print("dump end");
}

// Each command with what the user does for it; the argument is the rest of
// the line, with "\n" read as a new line.
using CommandHandler = void (*)(CWspDlg& window, const CString& argument);

struct Command
{
    const char* name;
    CommandHandler run;
};

constexpr Command kCommands[] = {
    {"title", TypeTitle},
    {"body", TypeBody},
    {"recipient", TypeRecipient},
    {"network", PickNetworkComputers},
    {"private", LockMessage},
    {"mode", ChooseReceiveMode},
    {"autoreply", SetAutoReply},
    {"send", ClickStamp},
    {"return", PressReturnInRecipient},
    {"click", ClickWindowButton},
    {"pick", PickMenuItem},
    {"attach", AttachFile},
    {"click-probe", ProbeClick},
    {"options", SaveOptions},
    {"book-add", AddToAddressBook},
    {"modal", TypeInModal},
    {"modal-row", PickModalRow},
    {"modal-ok", ConfirmModal},
    {"modal-cancel", CancelModal},
    {"modal-expand", ExpandModalItem},
    {"modal-check", CheckModalItem},
    {"modal-click", ClickModalControl},
    {"modal-field", FillModalField},
    {"modal-ip", FillModalAddress},
    {"reveal", RevealPrivate},
    {"delete", DeleteShown},
    {"store", StoreShown},
    {"delete-all", DeleteAll},
    {"receive-close", CloseReceived},
    {"receive-stop", StopReception},
    {"files-stop", StopFileSend},
    {"chat-request", RequestChat},
    {"chat-stop", StopChatRequest},
    {"chat-accept", AcceptChat},
    {"chat-reject", RejectChat},
    {"chat-close", CloseChat},
    {"chat-say", SayInChat},
    {"multichat", StartMultiChat},
    {"room-select", SelectRoom},
    {"room-join", JoinRoom},
    {"room-make", MakeRoom},
    {"room-colour", ChooseRoomColour},
    {"room-say", SayInRoom},
    {"room-close", CloseRoom},
    {"buddy-add", AddBuddy},
    {"buddy-group", AddBuddyGroup},
    {"buddy-tab", SelectBuddyTab},
    {"buddy-send-person", SendToBuddyPerson},
    {"buddy-send-member", SendToBuddyMember},
    {"flood-stats", PrintFloodStats},
    {"busy", KeepBusy},
    {"count", PrintCount},
    {"dump", Dump},
};

} // namespace

void CTestControl::StartIfEnabled(CWspDlg* window)
{
    const CString control = GetEnvironment("TANDEMWISP_TEST_CONTROL");
    if (control.IsEmpty())
        return;
    const char* path = control.c_str();
    // Read and write, so that the FIFO never reads as ended between two writers.
    const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "tandemwisp: the test control %s cannot be opened\n", path);
        return;
    }
    // Whoever can write the FIFO drives the program: only a FIFO of this user
    // that no one else may open is taken.
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        std::fprintf(stderr,
                     "tandemwisp: the test control %s was refused: it must be a FIFO of this user "
                     "without group or other access\n",
                     path);
        ::close(fd);
        return;
    }
    new CTestControl(window, fd);
    Print("control ready");
}

CTestControl::CTestControl(CWspDlg* window, int fd) : QObject(window), m_pWindow(window), m_fd(fd)
{
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    // Each receipt line as it lands, with the time, for the round-trip benchmark.
    if (CConfirmDlg* confirm = OpenWindow<CConfirmDlg>(); confirm && confirm->GetList())
        connect(confirm->GetList()->model(), &QAbstractItemModel::rowsInserted, this,
                [] { Print(StringFormat("event confirm %lld", MonotonicNanoseconds())); });
}

CTestControl::~CTestControl()
{
    ::close(m_fd);
}

void CTestControl::OnReadable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        m_partial += CString(std::string(buffer, static_cast<std::size_t>(got)));
    }
    for (int end = m_partial.Find('\n'); end >= 0; end = m_partial.Find('\n')) {
        const CString line = m_partial.Left(end);
        m_partial = m_partial.Mid(end + 1);
        // From the event loop: a command that opens a dialog must not hold up the next.
        QTimer::singleShot(0, this, [this, line] { Run(line); });
    }
}

void CTestControl::Run(const CString& line)
{
    const int blank = line.Find(' ');
    const CString command = blank < 0 ? line : line.Left(blank);
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& entry) { return command == entry.name; });
    if (found == std::end(kCommands)) {
        Print("control unknown " + line);
        return;
    }
    found->run(*m_pWindow, blank < 0 ? CString() : FromOneLine(line.Mid(blank + 1)));
}
