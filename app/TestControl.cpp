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
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "transfer/FileProgressDlg.h"
#include "transfer/FileTransferDlg.h"

#include <QAbstractButton>
#include <QApplication>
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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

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

} // namespace

void CTestControl::StartIfEnabled(CWspDlg* window)
{
    const char* path = std::getenv("TANDEMWISP_TEST_CONTROL");
    if (!path || !*path)
        return;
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
    if (CConfirmDlg* confirm = window->GetConfirmDlg(); confirm && confirm->GetList())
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
    const CString argument = blank < 0 ? CString() : FromOneLine(line.Mid(blank + 1));
    CWspDlg& w = *m_pWindow;
    CMessenger& m = w.GetMessenger();
    if (command == "title") {
        w.m_pTitle->setPlainText(ToQString(argument));
        w.ApplyColors();
    } else if (command == "body") {
        w.m_pBody->setPlainText(ToQString(argument));
        w.ApplyColors();
    } else if (command == "recipient") {
        w.m_pRecipient->setEditText(ToQString(argument));
        w.ClearRecipientFlags();
    } else if (command == "network") {
        CStringList computers;
        for (int start = 0; start <= argument.GetLength();) {
            int comma = argument.Find(',', start);
            if (comma < 0)
                comma = argument.GetLength();
            computers.AddTail(argument.Mid(start, comma - start));
            start = comma + 1;
        }
        w.SetNetworkRecipients(computers);
    } else if (command == "private") {
        w.SetPrivateMessage(argument.IsEmpty() ? FALSE : TRUE, argument);
    } else if (command == "mode") {
        w.SetReceiveMode(std::atoi(argument.c_str()));
    } else if (command == "autoreply") {
        const int bar = argument.Find('|');
        w.GetMessenger().SetAutoReplyMessage(argument.Left(bar), argument.Mid(bar + 1));
    } else if (command == "send") {
        Print(StringFormat("event send %lld", MonotonicNanoseconds()));
        if (auto* stamp = GetDlgItemAs<QAbstractButton>(&w, CWspDlg::IDC_SENDSTAMP))
            stamp->click();
    } else if (command == "return") {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.m_pRecipient->lineEdit(), &press);
    } else if (command == "modal") {
        if (QDialog* dialog = ActiveDialog())
            if (auto* edit = dialog->findChild<QLineEdit*>())
                edit->setText(ToQString(argument));
    } else if (command == "modal-row") {
        const int row = std::atoi(argument.c_str());
        if (QDialog* dialog = ActiveDialog()) {
            if (auto* list = dialog->findChild<QListWidget*>())
                list->setCurrentRow(row);
            else if (auto* rows = dialog->findChild<QTreeWidget*>())
                rows->setCurrentItem(rows->topLevelItem(row));
        }
    } else if (command == "modal-ok" || command == "modal-cancel") {
        QDialog* dialog = ActiveDialog();
        if (!dialog)
            return;
        const QString wanted = command == "modal-ok" ? QStringLiteral("ok") : QStringLiteral("cancel");
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text().remove('&').compare(wanted, Qt::CaseInsensitive) == 0) {
                button->click();
                return;
            }
        }
        if (command == "modal-ok")
            dialog->accept();
        else
            dialog->reject();
    } else if (command == "modal-expand") {
        QTreeWidget* tree = nullptr;
        if (QTreeWidgetItem* item = FindModalTreeItem(argument, &tree))
            if (auto* network = qobject_cast<CNetworkDlg*>(ActiveDialog()))
                network->ExpandWorkgroup(item);
    } else if (command == "modal-check") {
        // Selects the item and toggles its check as the Space key does.
        QTreeWidget* tree = nullptr;
        if (QTreeWidgetItem* item = FindModalTreeItem(argument, &tree)) {
            tree->setCurrentItem(item);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(tree, &press);
        }
    } else if (command == "reveal") {
        if (w.m_pReceiveDlg)
            w.m_pReceiveDlg->OnShowPrivate();
    } else if (command == "delete") {
        // The message shown, as its Delete button does; "delete all" deletes
        // until the window closes.
        do {
            if (!w.m_pReceiveDlg)
                break;
            w.m_pReceiveDlg->OnDelete();
        } while (argument == "all");
        Print("deleted");
    } else if (command == "store") {
        // The shown message, as the Store button does; "stored TITLE" once it
        // is in the box files and gone from the list.
        if (w.m_pReceiveDlg) {
            const CWSPMessageData* record = m.GetReceivedList().GetShown();
            const CString title = record ? record->GetTitle() : CString();
            w.m_pReceiveDlg->OnStore();
            if (record && !m.GetReceivedList().Contains(record))
                Print("stored " + OneLine(title));
        }
    } else if (command == "book-add") {
        // The address book window's way: read the whole book, add a person
        // and make it a member of the group "Added", save every file.
        CAddressBookFiles book;
        bool saved = false;
        if (book.Load()) {
            book.m_persons.push_back(CAddressBookFiles::MakeBuddyPerson(argument, "10.1.2.3"));
            int group = book.FindGroup("Added");
            if (group < 0) {
                book.m_groups.push_back({"Added", {}});
                group = static_cast<int>(book.m_groups.size()) - 1;
            }
            ADDRMEMBER member;
            member.SetName(argument);
            member.personIndex = static_cast<std::int32_t>(book.m_persons.size()) - 1;
            book.m_groups[static_cast<std::size_t>(group)].members.push_back(member);
            saved = book.Save() != FALSE;
        }
        Print((saved ? "book added " : "book failed ") + OneLine(argument));
    } else if (command == "options") {
        // An options change as the sheet's Ok saves it: the company name and
        // the e-mail address, changed together.
        w.m_settings.m_strCompany = argument;
        w.m_settings.m_strEMail = argument + "@example.org";
        Print((w.m_settings.SaveSettings() ? "options saved " : "options failed ") + OneLine(argument));
    } else if (command == "delete-all") {
        int deleted = 0;
        // The newest is shown, so each Delete takes the last of the list.
        while (w.m_pReceiveDlg && !m.GetReceivedList().IsEmpty()) {
            const int before = m.GetReceivedList().GetCount();
            w.m_pReceiveDlg->OnDelete();
            if (m.GetReceivedList().GetCount() >= before)
                break;
            ++deleted;
        }
        Print(StringFormat("deleted %d", deleted));
    } else if (command == "click") {
        if (auto* button = GetDlgItemAs<QAbstractButton>(&w, std::atoi(argument.c_str())))
            button->click();
    } else if (command == "pick") {
        if (QMenu* menu = w.GetOpenMenu())
            if (QAction* item = FindMenuItem(menu, static_cast<UINT>(std::atoi(argument.c_str())))) {
                menu->hide();
                item->trigger();
            }
    } else if (command == "attach") {
        w.AddAttachment(argument);
    } else if (command == "receive-close") {
        // The received window's close box: the window hides, its messages stay.
        if (w.m_pReceiveDlg)
            w.m_pReceiveDlg->close();
    } else if (command == "receive-stop") {
        // The shown message's reception, stopped as its Delete does once the
        // user confirmed: the message stays with what arrived.
        if (const CWSPMessageData* record = w.m_pReceiveDlg ? w.m_pReceiveDlg->GetMessage() : nullptr)
            m.StopFileReception(record->GetMessageId());
    } else if (command == "files-stop") {
        // The progress window's Cancel, confirmed.
        if (w.m_pFileProgressDlg)
            w.m_pFileProgressDlg->Stop();
    } else if (command == "chat-request") {
        const int bar = argument.Find('|');
        w.RequestPrivateChat(argument.Left(bar), argument.Mid(bar + 1));
    } else if (command == "chat-stop" || command == "chat-accept" || command == "chat-reject" ||
               command == "chat-close") {
        // The button of the request or chat window, as the user presses it.
        QWidget* window = w.m_pSendChatRequestDlg;
        int id = CSendChatRequestDlg::IDC_STOP;
        if (command == "chat-accept" || command == "chat-reject") {
            window = w.m_pReceiveChatRequestDlg;
            id = command == "chat-accept" ? CReceiveChatRequestDlg::IDC_ACCEPT
                                          : CReceiveChatRequestDlg::IDC_REJECT;
        } else if (command == "chat-close") {
            window = w.m_pPrivateChatDlg;
            id = CResizingDlg::kCloseButtonId;
        }
        if (auto* button = window ? GetDlgItemAs<QAbstractButton>(window, id) : nullptr)
            button->click();
    } else if (command == "chat-say") {
        // Types the line into the chat's input line and presses Return.
        if (CPrivateChatDlg* chat = w.m_pPrivateChatDlg) {
            chat->GetInput()->setText(ToQString(argument));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(chat->GetInput(), &press);
        }
    } else if (command == "modal-click") {
        // A control of the dialog shown, by number.
        if (QDialog* dialog = ActiveDialog())
            if (auto* button = GetDlgItemAs<QAbstractButton>(dialog, std::atoi(argument.c_str())))
                button->click();
    } else if (command == "modal-field") {
        // "ID TEXT": fills the edit of that number in the dialog shown.
        const int space = argument.Find(' ');
        const int id = std::atoi(argument.Left(space < 0 ? argument.GetLength() : space).c_str());
        if (QDialog* dialog = ActiveDialog())
            if (auto* edit = GetDlgItemAs<QLineEdit>(dialog, id))
                edit->setText(ToQString(space < 0 ? CString() : argument.Mid(space + 1)));
    } else if (command == "modal-ip") {
        if (QDialog* dialog = ActiveDialog())
            if (auto* address = dialog->findChild<CIPAddressCtrl*>())
                address->SetAddress(argument);
    } else if (command == "multichat") {
        w.OnMultiChat();
    } else if (command == "room-select") {
        if (CRoomDlg* room = w.GetRoomDlg())
            room->GetRoomList()->setCurrentItem(
                room->GetRoomList()->topLevelItem(std::atoi(argument.c_str())));
    } else if (command == "room-join") {
        if (CRoomDlg* room = w.GetRoomDlg())
            room->OnJoin();
    } else if (command == "room-make") {
        if (CRoomDlg* room = w.GetRoomDlg())
            room->OnMake();
    } else if (command == "room-colour") {
        // "R G B": the colour of the user's next lines.
        int red = 0;
        int green = 0;
        int blue = 0;
        if (CDPChatDlg* chat = w.GetDPChatDlg();
            chat && std::sscanf(argument.c_str(), "%d %d %d", &red, &green, &blue) == 3)
            chat->SetFontColour(RGB(red, green, blue));
    } else if (command == "room-say") {
        // Typed into the input line and sent with Enter.
        if (CDPChatDlg* chat = w.GetDPChatDlg()) {
            chat->GetInput()->setText(ToQString(argument));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(chat->GetInput(), &press);
        }
    } else if (command.Left(6) == "buddy-") {
        RunBuddy(command, argument);
    } else if (command == "room-close") {
        if (CDPChatDlg* chat = w.GetDPChatDlg())
            chat->OnCloseButton();
    } else if (command == "click-probe") {
        // A click on the title field, posted behind whatever waits in the
        // event loop; "event click ID NS" once the window has it.
        QWidget* target = w.m_pTitle->viewport();
        new ClickProbe(target, argument);
        const QPointF at(4, 4);
        QCoreApplication::postEvent(target,
                                    new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(target,
                                    new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    } else if (command == "flood-stats") {
        Print(StringFormat("flood-stats received=%llu kept=%d dropped=%d told=%d",
                           static_cast<unsigned long long>(m.GetPopupsReceived()),
                           m.GetReceivedList().GetCount(), m.GetReceivedList().GetDroppedCount(),
                           m.WasReceivedFullTold() ? 1 : 0));
    } else if (command == "dump") {
        Dump();
    } else if (command == "count") {
        Print(StringFormat("count %d", m.GetReceivedList().GetCount()));
    } else {
        Print("control unknown " + line);
    }
}

// The buddy window: "buddy-add name|ip", "buddy-group name|member,ip;member,ip",
// "buddy-tab n", "buddy-send-person name" (Send 'To' on that person's row),
// "buddy-send-member group|name" (Send 'To' on that member of the group).
void CTestControl::RunBuddy(const CString& command, const CString& argument)
{
    CBuddyListDlg* window = m_pWindow->m_pBuddyDlg;
    CBuddySheet* sheet = window ? window->GetSheet() : nullptr;
    if (!sheet) {
        Print("control no buddy window");
        return;
    }
    const int bar = argument.Find('|');
    const CString first = bar < 0 ? argument : argument.Left(bar);
    const CString second = bar < 0 ? CString() : argument.Mid(bar + 1);
    if (command == "buddy-add") {
        window->AddMember(first, second);
        // Said once the buddy is in the person file.
        if (sheet->GetBuddyList().Contains(first, second))
            Print("buddy added " + first);
    } else if (command == "buddy-group") {
        std::vector<BUDDYPICK> picks;
        for (int start = 0; start < second.GetLength();) {
            int end = second.Find(';', start);
            if (end < 0)
                end = second.GetLength();
            const CString pick = second.Mid(start, end - start);
            const int comma = pick.Find(',');
            picks.push_back({pick.Left(comma), pick.Mid(comma + 1)});
            start = end + 1;
        }
        window->AddGroup(first, picks);
    } else if (command == "buddy-tab") {
        sheet->SelectTab(std::atoi(argument.c_str()));
    } else if (command == "buddy-send-person") {
        CBuddyPersonPage* persons = sheet->GetPersonPage();
        for (int row = 0; row < persons->GetItemCount(); ++row) {
            if (persons->GetItemName(row) == argument) {
                persons->SelectRow(row);
                persons->OnSendTo();
            }
        }
    } else if (command == "buddy-send-member") {
        CBuddyGroupPage* groups = sheet->GetGroupPage();
        if (QTreeWidgetItem* group = groups->FindGroup(first)) {
            for (int m = 0; m < group->childCount(); ++m) {
                if (FromQString(group->child(m)->text(0)) == second) {
                    groups->SetCurrent(group->child(m));
                    groups->OnSendTo();
                }
            }
        }
    } else {
        Print("control unknown " + command);
    }
}

void CTestControl::DumpBuddies()
{
    CBuddyListDlg* window = m_pWindow->m_pBuddyDlg;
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

void CTestControl::Dump()
{
    CWspDlg& w = *m_pWindow;
    CMessenger& m = w.GetMessenger();
    Print("dump begin");
    Print(StringFormat("mode %d", m.GetReceiveMode()));
    Print("autoreply " + OneLine(m.GetAutoReplyMessage().GetTitle()) + "|" +
          OneLine(m.GetAutoReplyMessage().GetText()));
    if (QMenu* menu = w.GetOpenMenu())
        Print(StringFormat("menu open %d", static_cast<int>(menu->actions().size())));
    Print("messageid " + w.m_strMessageId);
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
                           record->GetIndex(), m.IsReceivingFiles(record->GetMessageId()) ? 1 : 0) +
              names);
    }
    if (CFileTransferDlg* offer = w.m_pFileTransferDlg) {
        for (int row = 0; row < offer->GetCount(); ++row)
            Print("offer " + offer->GetName(row) + "|" + offer->GetAddress(row));
    }
    if (CFileProgressDlg* progress = w.m_pFileProgressDlg) {
        Print(StringFormat("sending busy=%d", progress->IsBusy() ? 1 : 0));
        for (int row = 0; row < progress->GetRowCount(); ++row)
            Print(StringFormat("sendrow %d state=%d|pos=%d|", row, static_cast<int>(progress->GetState(row)),
                               progress->GetPos(row)) +
                  progress->GetAddress(row));
    }
    if (CReceiveMessageDlg* dialog = w.m_pReceiveDlg) {
        Print(StringFormat("window visible=%d", dialog->isVisible() ? 1 : 0));
        Print("shown title=" + DescribeEdit(dialog, CReceiveMessageDlg::IDC_TITLE));
        Print("shown body=" + DescribeEdit(dialog, CReceiveMessageDlg::IDC_BODY));
        if (dialog->HasProgressArea())
            Print("filearea progress label=" + GetDlgItemText(dialog, CReceiveMessageDlg::IDC_FILE_LABEL) +
                  "|count=" + GetDlgItemText(dialog, CReceiveMessageDlg::IDC_FILE_COUNT));
        if (QTreeWidget* files = dialog->GetFileList())
            Print(StringFormat("filearea list=%d", files->topLevelItemCount()));
    }
    if (CConfirmDlg* confirm = w.m_pConfirmDlg) {
        for (int row = 0; row < confirm->GetItemCount(); ++row)
            Print("confirm " + confirm->GetItemText(row));
    }
    Print(StringFormat("chat busy=%d", m.IsPrivateChatBusy() ? 1 : 0));
    if (CSendChatRequestDlg* calling = w.m_pSendChatRequestDlg)
        Print("chatrequest out " + calling->GetName() + "|" + calling->GetAddress() + "|" +
              GetDlgItemText(calling, CChatRequestDlg::IDC_TEXT));
    if (CReceiveChatRequestDlg* called = w.m_pReceiveChatRequestDlg)
        Print("chatrequest in " + called->GetName() + "|" + called->GetAddress() + "|" +
              GetDlgItemText(called, CChatRequestDlg::IDC_TEXT) +
              StringFormat("|ringing=%d", called->IsRinging() ? 1 : 0));
    if (CPrivateChatDlg* chat = w.m_pPrivateChatDlg) {
        Print("chatwindow " + chat->GetPeerName() + "|" + chat->GetPeerAddress() +
              StringFormat("|dropped=%d", chat->GetDroppedCount()));
        for (QTextBlock block = chat->GetTranscript()->document()->begin(); block.isValid();
             block = block.next())
            if (!block.text().isEmpty())
                Print("chatline " + OneLine(FromQString(block.text())));
    }
    DumpBuddies();
    if (CRoomDlg* room = w.GetRoomDlg()) {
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
    if (CDPChatDlg* chat = w.GetDPChatDlg()) {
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
    Print("recipient " + OneLine(FromQString(w.m_pRecipient->currentText())));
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
    Print("dump end");
}
