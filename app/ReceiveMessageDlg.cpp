#include "app/ReceiveMessageDlg.h"

#include "app/MenuPictures.h"
#include "app/MessagePrinter.h"
#include "app/OnceDisplayDlg.h"
#include "app/PasswordDlg.h"
#include "app/SwitcherWnd.h"
#include "appcore/MessageBoxFiles.h"
#include "appcore/ReceivedList.h"
#include "appcore/WspSettings.h"
#include "contactscore/AddressBookFiles.h"
#include "contactsui/PickerStyle.h"
#include "controls/AnimateCtrl.h"
#include "controls/GradientProgressCtrl.h"
#include "controls/HyperLink.h"
#include "controls/NewButton.h"
#include "controls/NewRichEdit.h"
#include "core/FileExceptionText.h"
#include "core/WSPMessageData.h"
#include "messenger/Messenger.h"
#include "platform/base/Color.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/Sound.h"
#include "platform/ui/WindowStacking.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "services/MessageDraft.h"
#include "services/ReceivedMessages.h"
#include "services/SkinFile.h"
#include "services/SkinSettings.h"
#include "services/WindowPlacement.h"
#include "transfercore/DownloadFileName.h"
#include "transfercore/FTPClient.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// A row of the list of received files: a small icon and a line of text.
constexpr int kFileRowHeight = 17;

// The record's colour strings; the send window's defaults when it has none.
struct MessageColors
{
    CString titleBackground = "217 229 252";
    CString bodyBackground = "255 255 255";
    CString titleText = "0 0 0";
    CString bodyText = "0 0 0";
};

void ColorEdit(CNewRichEdit* edit, const CString& background, const CString& text)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ToQColor(ColorFromText(background)));
    palette.setColor(QPalette::Text, ToQColor(ColorFromText(text)));
    edit->setPalette(palette);
    QTextCharFormat format;
    format.setForeground(ToQColor(ColorFromText(text)));
    format.setFontWeight(QFont::Normal);
    format.setFontUnderline(false);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    edit->mergeCurrentCharFormat(format);
}

// Laying out a run of characters without a blank in word-wrap mode costs
// time that grows with the square of the run (each line searches the rest of
// the run for a place to break), so a 64 KB text without blanks would hold the
// window for seconds. A text with such a run wraps anywhere instead.
constexpr int kLongestWordWrapped = 256;

bool HasLongUnbrokenRun(const QString& text)
{
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWordWrapped)
            return true;
    }
    return false;
}

void SetReceivedText(CNewRichEdit* edit, const QString& text)
{
    // A new wrap mode lays out the text the control holds again, so the
    // previous text goes first: never is a long one laid out in the mode
    // meant for the next.
    edit->clear();
    edit->setWordWrapMode(HasLongUnbrokenRun(text) ? QTextOption::WrapAnywhere
                                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setPlainText(text);
}

QLabel* MakeStatic(QWidget* parent, int id, const CRect& rect, const CString& text)
{
    auto* label = new QLabel(ToQString(text), parent);
    SetDlgCtrlID(label, id);
    label->setGeometry(rect.ToQRect());
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// The counter's place, a field the skin draws with a one-pixel frame. Its text
// stays inside the frame: a text too wide for it ("1 / 1", "12/34") is shown in
// a smaller type, down to kSmallestCounterPixels with its letters a pixel
// closer, and only beyond that cut short with an ellipsis.
const CRect kCounterRect(261, 10, 292, 29);
constexpr int kSmallestCounterPixels = 7;

void ShowCounter(QLabel* counter, const CString& text, const QFont& font)
{
    const QRect place = kCounterRect.ToQRect();
    // A pixel of air on each side inside the frame: the ink of a letter may
    // reach past its advance.
    const int room = place.width() - 4;
    QString shown = ToQString(text);
    QFont fitted = font;
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    fitted.setPixelSize(pixels);
    while (QFontMetrics(fitted).horizontalAdvance(shown) > room) {
        // Smaller type down to one pixel above the smallest, then the letters
        // a pixel closer, then the smallest type.
        const bool closer = fitted.letterSpacing() != 0;
        if (pixels > kSmallestCounterPixels + 1 || (closer && pixels > kSmallestCounterPixels))
            fitted.setPixelSize(--pixels);
        else if (!closer)
            fitted.setLetterSpacing(QFont::AbsoluteSpacing, -1);
        else
            break;
    }
    if (QFontMetrics(fitted).horizontalAdvance(shown) > room)
        shown = QFontMetrics(fitted).elidedText(shown, Qt::ElideRight, room);
    counter->setFont(fitted);
    counter->setText(shown);
    counter->setGeometry(place);
}

void SetLabelColor(QLabel* label, COLORREF color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    label->setPalette(palette);
}

} // namespace

CReceiveMessageDlg::CReceiveMessageDlg(CReceivedMessages* owner, CSkinSettings* settings,
                                       CMessageDraft* draft, CWindowPlacement* placement,
                                       CMessenger& messenger)
    : CSkinnedDialog(nullptr), m_pOwner(owner), m_pSettings(settings), m_pDraft(draft),
      m_pPlacement(placement), m_messenger(messenger)
{
    m_messenger.AddListener(this);
    OnMessage(WM_SELECT_MESSAGE, [this](const CUserMessage& m) {
        OnSelectMessage(static_cast<int>(m.wParam));
        return LRESULT(1);
    });
    OnMessage(WM_EDIT_PRINT, [this](const CUserMessage&) {
        OnPrint();
        return LRESULT(0);
    });
    OnMessage(WM_EDIT_PASSWORD, [this](const CUserMessage&) {
        OnShowPrivate();
        return LRESULT(0);
    });
}

CReceiveMessageDlg::~CReceiveMessageDlg()
{
    StopListening();
    // The window of many messages leaves much memory free once it and its
    // strip are gone; it goes back to the system from the event loop.
    QTimer::singleShot(0, qApp, &CReceivedList::ReturnFreeMemory);
}

void CReceiveMessageDlg::StopListening()
{
    if (m_bListening)
        m_messenger.RemoveListener(this);
    m_bListening = false;
}

BOOL CReceiveMessageDlg::Create()
{
    SetDeleteOnDestroy(true);
    return CreateModeless();
}

CString CReceiveMessageDlg::SenderName(const CWSPMessageData& message)
{
    return message.GetUserName().IsEmpty() ? message.GetComputerName() : message.GetUserName();
}

int CReceiveMessageDlg::CurrentPosition() const
{
    return m_pOwner->GetReceivedList().Find(m_pMessage);
}

// Creation

int CReceiveMessageDlg::OnCreate()
{
    const CReceivedList& list = m_pOwner->GetReceivedList();
    if (list.IsEmpty())
        return -1;
    m_font = font();
    m_font.setFamily(QStringLiteral("Monospace"));
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setPixelSize(12);

    m_pTitle = new CNewRichEdit(this);
    SetDlgCtrlID(m_pTitle, IDC_TITLE);
    m_pTitle->setGeometry(CRect(15, 15, 205, 35).ToQRect());
    m_pTitle->SetMultiLine(false);
    m_pBody = new CNewRichEdit(this);
    SetDlgCtrlID(m_pBody, IDC_BODY);
    m_pBody->setGeometry(CRect(15, 35, 205, 165).ToQRect());
    m_pBody->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (CNewRichEdit* edit : {m_pTitle, m_pBody}) {
        edit->setReadOnly(true);
        edit->setFrameShape(QFrame::NoFrame);
        edit->SetNotifyTarget(this);
        edit->installEventFilter(this);
    }

    m_pMessage = list.GetShown();
    m_strFrom = SenderName(*m_pMessage);
    m_strTo = m_pSettings->GetFullName();
    m_strTime = m_pMessage->GetTime();
    m_pTo = MakeStatic(this, IDC_TO, CRect(295, 170, 395, 188), m_strTo);
    m_pFrom = MakeStatic(this, IDC_FROM, CRect(295, 143, 395, 161), m_strFrom);
    m_pTime = MakeStatic(this, IDC_TIME, CRect(206, 120, 406, 138), m_strTime);
    m_strCounter = list.GetCounterText(true);
    m_pCounter = MakeStatic(this, IDC_COUNTER, kCounterRect, m_strCounter);
    // Clicks on the counter go through to the window under it.
    m_pCounter->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_pSwitcher = new CSwitcherWnd(this, this);
    m_pSwitcher->setGeometry(15, 165, 190, 20);
    for (int k = 1; k <= list.GetCount(); ++k)
        m_pSwitcher->AddButton(StringFormat("%d", k));
    m_pSwitcher->SetActiveButton(list.GetShownPosition());
    m_pBody->setFocus();
    return 0;
}

BOOL CReceiveMessageDlg::OnInitDialog()
{
    SetWindowText(this, "RECEIVE MAIL");
    m_bPainted = FALSE;

    // A skin without its background still shows the message at the normal size.
    const CSkinFile& skin = m_pSettings->GetSkin();
    const CDib* background = skin.GetReceiveBackground();
    if (background->IsLoaded() && background->GetSize().cx > 0 && background->GetSize().cy > 0) {
        m_nWidth = background->GetSize().cx;
        m_nHeight = background->GetSize().cy;
    } else {
        m_nWidth = kDefaultWidth;
        m_nHeight = kDefaultHeight;
    }
    MoveWindow(kLeft, kTop, m_nWidth, m_nHeight);

    CreateButtons();
    OpenAnimations();

    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pTitle, m_pBody, m_pCounter, m_pTime, m_pFrom, m_pTo})
        control->setFont(m_font);
    // The skin's colours, read with the skin; a later skin change keeps them.
    SetLabelColor(m_pCounter, skin.GetCheckColor());
    ShowCounter(m_pCounter, m_strCounter, m_font);
    SetLabelColor(m_pTime, skin.GetTimeColor());
    SetLabelColor(m_pFrom, skin.GetFromColor());
    SetLabelColor(m_pTo, skin.GetToColor());
    ShowCurrent();
    return TRUE;
}

void CReceiveMessageDlg::CreateButtons()
{
    struct Layout
    {
        CNewButton*& button;
        int id;
        const char* caption;
        CRect rect;
        UINT tip;
        void (CReceiveMessageDlg::*command)();
    };
    const Layout layouts[] = {
        {m_pPrevious,
         IDC_PREVIOUS,
         "Left",
         {294, 8, 314, 28},
         IDS_PREVIOUS_TIP,
         &CReceiveMessageDlg::OnPrevious},
        {m_pNext, IDC_NEXT, "Right", {314, 8, 334, 28}, IDS_NEXT_TIP, &CReceiveMessageDlg::OnNext},
        {m_pStore, IDC_STORE, "Right", {361, 6, 381, 26}, IDS_STORE_TIP, &CReceiveMessageDlg::OnStore},
        {m_pDelete, IDC_DELETE, "Trash", {381, 6, 401, 26}, IDS_DELETE_TIP, &CReceiveMessageDlg::OnDelete},
        {m_pReply, IDC_REPLY, "SendStamp", {335, 35, 399, 100}, IDS_REPLY_TIP, &CReceiveMessageDlg::OnReply},
    };
    for (const Layout& layout : layouts) {
        layout.button = new CNewButton(layout.caption, this);
        SetDlgCtrlID(layout.button, layout.id);
        layout.button->setGeometry(layout.rect.ToQRect());
        layout.button->setAutoDefault(false);
        layout.button->setDefault(false);
        layout.button->setFocusPolicy(Qt::NoFocus);
        layout.button->setToolTip(ToQString(LoadString(layout.tip)));
        connect(layout.button, &QPushButton::clicked, this,
                [this, command = layout.command] { (this->*command)(); });
    }
    SkinButtons();

    m_pStampAnimation = new CAnimateCtrl(this);
    SetDlgCtrlID(m_pStampAnimation, IDC_STAMP_ANIMATION);
    m_pStampAnimation->setGeometry(335, 35, 64, 65);
    m_pNewAnimation = new CAnimateCtrl(this);
    SetDlgCtrlID(m_pNewAnimation, IDC_NEW_ANIMATION);
    m_pNewAnimation->setGeometry(227, 7, 30, 30);
}

void CReceiveMessageDlg::SkinButtons()
{
    const CSkinFile& skin = m_pSettings->GetSkin();
    const CDib* up = skin.GetButtonUpImage();
    const CDib* down = skin.GetButtonDownImage();
    const CDib* hover = skin.GetButtonHoverImage();
    const CDib* stamp = skin.GetStampButtonImage();
    m_pPrevious->SetImages(up, down, down, hover, 20, 20, 5, 6, -1, 5);
    m_pNext->SetImages(up, down, down, hover, 20, 20, 6, 7, -1, 6);
    m_pStore->SetImages(up, down, down, hover, 20, 20, 7, 8, -1, 7);
    m_pDelete->SetImages(up, down, down, hover, 20, 20, 8, 9, -1, 8);
    m_pReply->SetImages(stamp, stamp, stamp, stamp, 64, 65, 2, 3, -1, 2);
    for (CNewButton* button : {m_pPrevious, m_pNext, m_pStore, m_pDelete, m_pReply})
        button->update();
}

void CReceiveMessageDlg::OpenAnimations()
{
    const CWspSettings& settings = m_pSettings->GetSettings();
    m_pStampAnimation->Close();
    m_pStampAnimation->Open(settings.m_strReceiveStampPath);
    m_pStampAnimation->Play();
    m_pNewAnimation->Close();
    m_pNewAnimation->Open(settings.m_strBellMmcPath);
    m_pStampAnimation->raise();
}

void CReceiveMessageDlg::ApplySkin()
{
    SkinButtons();
    OpenAnimations();
    // The new look is shown at once, in front, though never over the skin
    // chooser that applies it.
    if (isVisible())
        BringForward(this, false);
    update();
}

// Showing a message

void CReceiveMessageDlg::LoadDefaultColors()
{
    MessageColors colors;
    if (!m_pMessage->GetTB().IsEmpty()) {
        colors.titleBackground = m_pMessage->GetTB();
        colors.bodyBackground = m_pMessage->GetXB();
        colors.titleText = m_pMessage->GetTF();
        colors.bodyText = m_pMessage->GetXF();
    }
    ColorEdit(m_pTitle, colors.titleBackground, colors.titleText);
    ColorEdit(m_pBody, colors.bodyBackground, colors.bodyText);
}

void CReceiveMessageDlg::ShowCurrent()
{
    CString title = m_pMessage->GetTitle();
    CString text = m_pMessage->GetText();
    if (m_pMessage->IsLocked()) {
        title = LoadString(IDS_PRIVATE_TITLE);
        text = LoadString(IDS_PRIVATE_TEXT);
    }
    SetReceivedText(m_pTitle, ToQString(title));
    SetReceivedText(m_pBody, ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The text of a locked message sends the user to the text's own menu.
    for (CNewRichEdit* edit : {m_pTitle, m_pBody})
        edit->OfferPassword(m_pMessage->IsLocked());
    // The text colour goes with the text just set.
    LoadDefaultColors();
    if (m_pMessage->HasFiles() && m_pMessage->GetState() == CWSPMessageData::kFilesPending) {
        // Each message starts from "WAIT" until data of its own arrives.
        HideFileArea();
        ShowProgressArea();
        UpdateTransferProgress();
    } else if (m_pMessage->HasFiles()) {
        FillFileList();
    } else {
        HideFileArea();
    }
}

void CReceiveMessageDlg::OnFileProgress(const CFileProgress& progress)
{
    // Another message of the same id may have a reception of its own: the
    // message shown reads its own figures.
    if (m_pMessage && m_pMessage->GetMessageId() == progress.messageId)
        UpdateTransferProgress();
}

void CReceiveMessageDlg::OnFilesEnded(const CString& messageId)
{
    // A message of the same id still waiting for its files keeps its band.
    if (m_pMessage && m_pMessage->GetMessageId() == messageId &&
        m_pMessage->GetState() == CWSPMessageData::kFilesEnded)
        FillFileList();
}

void CReceiveMessageDlg::ShowProgressArea()
{
    delete m_pFileList;
    m_pFileList = nullptr;
    m_bProgressNew = true;
    m_strLastFile.Empty();
    resize(m_nWidth, m_nHeight + kProgressHeight);
    const int h = m_nHeight;
    // The band's texts use a smaller size of the window's font, so that they
    // fit their short rows.
    QFont small = m_font;
    small.setPixelSize(10);
    auto makeLabel = [this, small](int id, const CRect& rect, const QString& text, bool framed) {
        auto* label = new QLabel(text, this);
        SetDlgCtrlID(label, id);
        label->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        label->setAlignment(Qt::AlignCenter);
        label->setFont(small);
        if (framed)
            label->setFrameShape(QFrame::Box);
        label->show();
        return label;
    };
    m_pFileLabel = makeLabel(IDC_FILE_LABEL, CRect(5, h + 4, 55, h + 16), QStringLiteral("WAIT"), false);
    m_pFileName = makeLabel(IDC_FILE_NAME, CRect(5, h + 17, 95, h + 29), QString(), true);
    m_pFileCount = makeLabel(IDC_FILE_COUNT, CRect(55, h + 4, 97, h + 16), QString(), false);
    SetLabelColor(m_pFileName, RGB(0, 0, 255));
    SetLabelColor(m_pFileCount, RGB(255, 0, 0));
    for (QLabel* label : {m_pFileName, m_pFileCount}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xA0));
        label->setPalette(colours);
        label->setAutoFillBackground(true);
    }
    auto makeBar = [this](int id, int top, COLORREF from, COLORREF to) {
        auto* bar = new CGradientProgressCtrl(this);
        SetDlgCtrlID(bar, id);
        bar->setGeometry(100, top, 305, 10);
        bar->SetRange(0, 100);
        bar->SetStartColour(from);
        bar->SetEndColour(to);
        bar->show();
        return bar;
    };
    m_pBarTotal = makeBar(IDC_BAR_TOTAL, h + 5, 0xFFFFC0, 0xFF0000);
    m_pBarFile = makeBar(IDC_BAR_FILE, h + 18, 0xCBC0FF, 0x0000FF);
    update();
}

void CReceiveMessageDlg::DestroyProgressArea()
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pFileLabel, m_pFileName, m_pFileCount, m_pBarTotal, m_pBarFile})
        delete control;
    m_pFileLabel = m_pFileName = m_pFileCount = nullptr;
    m_pBarTotal = m_pBarFile = nullptr;
}

namespace {

int Percent(std::int64_t part, std::int64_t whole)
{
    return whole <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(part * 100 / whole, 100));
}

} // namespace

void CReceiveMessageDlg::UpdateTransferProgress(const CFileProgress* given)
{
    if (!m_pMessage || !m_pMessage->HasFiles() || m_pMessage->GetState() != CWSPMessageData::kFilesPending ||
        !m_pBarTotal)
        return;
    const std::optional<CFileProgress> read =
        given ? std::optional<CFileProgress>(*given) : m_messenger.GetFileProgress(*m_pMessage);
    if (!read || read->fileCount == 0)
        return;
    const CFileProgress& progress = *read;
    const CString count = StringFormat("[%d/%d]", progress.filesBegun, progress.fileCount);
    if (FromQString(m_pFileCount->text()) != count) {
        // Many files make a long counter: its letters shrink until it fits.
        QFont font = m_pFileCount->font();
        font.setPixelSize(10);
        while (font.pixelSize() > 7 &&
               QFontMetrics(font).horizontalAdvance(ToQString(count)) > m_pFileCount->width())
            font.setPixelSize(font.pixelSize() - 1);
        m_pFileCount->setFont(font);
        m_pFileCount->setText(ToQString(count));
    }
    const QString name = ToQString(progress.fileName).toUpper();
    if (m_bProgressNew) {
        m_bProgressNew = false;
        m_pFileLabel->setText(QStringLiteral("TOTAL"));
    }
    if (FromQString(name) != m_strLastFile) {
        m_strLastFile = FromQString(name);
        // A name wider than its box ends in "..."; the tip shows it whole.
        m_pFileName->setText(m_pFileName->fontMetrics().elidedText(name, Qt::ElideMiddle,
                                                                   m_pFileName->contentsRect().width() - 2));
        m_pFileName->setToolTip(name);
    }
    m_pBarTotal->SetPos(Percent(progress.bytesReceived, progress.totalSize));
    // The file being received: what of it arrived is what arrived of all of
    // them beyond the files before it, so both come from one reading.
    const std::int64_t fileSize = progress.currentFileSize;
    m_pBarFile->SetPos(progress.done || fileSize == 0 ? 100
                                                      : Percent(progress.currentFileReceived, fileSize));
}

void CReceiveMessageDlg::FillFileList()
{
    if (!m_pMessage || !m_pMessage->HasFiles())
        return;
    DestroyProgressArea();
    delete m_pFileList;
    m_pFileList = nullptr;
    resize(m_nWidth, m_nHeight);
    if (m_pMessage->GetIndex() == 0) {
        HideFileArea();
        return;
    }
    const CString folder = FileFolderOf(*m_pMessage);
    m_pFileList = new QTreeWidget(this);
    SetDlgCtrlID(m_pFileList, IDC_FILE_LIST);
    m_pFileList->setColumnCount(2);
    m_pFileList->setHeaderLabels({ToQString(LoadString(IDS_FILE_NAME)), ToQString(LoadString(IDS_SIZE))});
    m_pFileList->setRootIsDecorated(false);
    m_pFileList->setUniformRowHeights(true);
    // A long name shows its end: its type, and ".partial" for a file cut short.
    m_pFileList->setTextElideMode(Qt::ElideMiddle);
    m_pFileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pFileList->setIconSize(QSize(16, 16));
    m_pFileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pFileList->setColumnWidth(0, m_nWidth - 90);
    m_pFileList->setSortingEnabled(true);
    m_pFileList->sortByColumn(0, Qt::AscendingOrder);
    m_pFileList->header()->setSectionsClickable(false);
    m_pFileList->header()->setSortIndicatorShown(false);
    QPalette colours = m_pFileList->palette();
    colours.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xA0));
    m_pFileList->setPalette(colours);
    PickerStyle::SetGridLines(m_pFileList);
    connect(m_pFileList, &QTreeWidget::itemActivated, this, [this] { OnFileActivate(); });
    m_nListHeight = m_pFileList->header()->sizeHint().height() + 2 * m_pFileList->frameWidth();
    for (const CString& name : m_pMessage->GetFileNames()) {
        const QFileInfo file(ToQString(folder + "/" + name));
        if (!file.exists())
            continue;
        auto* row = new QTreeWidgetItem(m_pFileList);
        row->setIcon(0, QFileIconProvider().icon(file));
        row->setText(0, ToQString(name));
        row->setText(1, ToQString(StringFormat("%lldK", static_cast<long long>(file.size() / 1024 + 1))));
        row->setSizeHint(0, QSize(m_nWidth - 90, kFileRowHeight));
        if (m_pFileList->topLevelItemCount() < 5)
            m_nListHeight += kFileRowHeight;
    }
    if (m_pFileList->topLevelItemCount() == 0) {
        // Every file is gone from the download folder.
        m_pMessage->SetHasFiles(FALSE);
        HideFileArea();
        return;
    }
    m_pFileList->setGeometry(0, m_nHeight, m_nWidth, m_nListHeight);
    m_pFileList->show();
    resize(m_nWidth, m_nHeight + m_nListHeight);
}

void CReceiveMessageDlg::HideFileArea()
{
    DestroyProgressArea();
    delete m_pFileList;
    m_pFileList = nullptr;
    resize(m_nWidth, m_nHeight);
}

void CReceiveMessageDlg::OnFileActivate()
{
    if (!m_pFileList || !m_pFileList->currentItem() || !m_pMessage)
        return;
    const CString name = FromQString(m_pFileList->currentItem()->text(0));
    const CString path = FileFolderOf(*m_pMessage) + "/" + name;
    // As a link does: a file gone from the folder, or one no program takes, is said.
    if (!QFileInfo::exists(ToQString(path)))
        CHyperLink::ReportError(this, CHyperLink::kFileNotFound, path);
    else if (!OpenLocalFile(path))
        CHyperLink::ReportError(this, CHyperLink::kNoAssociation, path);
}

CString CReceiveMessageDlg::FileFolderOf(const CWSPMessageData& record) const
{
    const CString folder = record.GetFileFolder();
    return folder.IsEmpty() ? m_pSettings->GetSettings().m_strDownFolder : folder;
}

bool CReceiveMessageDlg::StopOrDiscardFiles(CWSPMessageData* record)
{
    if (!record->HasFiles())
        return true;
    if (record->GetState() == CWSPMessageData::kFilesPending) {
        if (GetPrompt().MessageBox(this, LoadString(IDS_STOP_RECEIVING), "", MB_OKCANCEL | MB_ICONSTOP) !=
            IDOK)
            return false;
        // The question ran an event loop: the record may be gone or over.
        if (!Contains(record))
            return false;
        if (m_messenger.IsReceivingFiles(*record)) {
            // The message stays and lists what arrived.
            m_messenger.StopFileReception(*record);
            return false;
        }
        if (record->GetState() == CWSPMessageData::kFilesPending) {
            m_messenger.RefuseFileOffer(*record);
            return true;
        }
    }
    if (GetPrompt().MessageBox(this, LoadString(IDS_REMOVE_FILES), "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return Contains(record);
    if (!Contains(record))
        return false;
    const CString folder = FileFolderOf(*record);
    for (const CString& name : record->GetFileNames()) {
        // Only bare names were ever written; anything else is not ours to remove.
        if (!IsBareFileName(name))
            continue;
        const QString path = ToQString(folder + "/" + name);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            GetPrompt().MessageBox(this, "[Error] Can't remove files", "", MB_OK);
    }
    return Contains(record);
}

void CReceiveMessageDlg::ShowRecord(int position, bool isNew)
{
    CReceivedList& list = m_pOwner->GetReceivedList();
    if (!list.MoveTo(position))
        return;
    m_pMessage = list.GetShown();
    // Every text is taken from the record now shown, so Reply and the
    // password reveal act on it and not on one shown before.
    m_strTime = m_pMessage->GetTime();
    m_strFrom = SenderName(*m_pMessage);
    ShowCurrent();
    UpdateCounter(isNew ? TRUE : FALSE);
    ShowTime();
    ShowSender();
}

void CReceiveMessageDlg::ShowMessageAt()
{
    ShowRecord(CurrentPosition(), false);
}

void CReceiveMessageDlg::UpdateCounter(BOOL bNew)
{
    const CReceivedList& list = m_pOwner->GetReceivedList();
    m_pSwitcher->SetActiveButton(list.GetShownPosition());
    m_strCounter = list.GetCounterText(false);
    ShowCounter(m_pCounter, m_strCounter, m_font);
    if (bNew) {
        const CWspSettings& settings = m_pSettings->GetSettings();
        if (settings.m_nBellCheck != 0)
            PlayWaveAsync(settings.m_strBellPath);
        m_pNewAnimation->Play(0, -1, 3);
    }
}

void CReceiveMessageDlg::ShowTime()
{
    m_pTime->setText(ToQString(m_strTime));
}

void CReceiveMessageDlg::ShowSender()
{
    m_pFrom->setText(ToQString(SenderName(*m_pMessage)));
}

void CReceiveMessageDlg::ShowLatest()
{
    const CReceivedList& list = m_pOwner->GetReceivedList();
    // One strip button per message: a message that arrived while the window
    // was being built already has its button.
    while (m_pSwitcher->GetButtonCount() < list.GetCount())
        m_pSwitcher->AddButton(StringFormat("%d", m_pSwitcher->GetButtonCount() + 1));
    // Arrivals leave the message shown as it is (and in the list) until the
    // window moves on to the newest here.
    ShowRecord(list.GetCount() - 1, true);
}

// Navigation

void CReceiveMessageDlg::OnPrevious()
{
    const int position = CurrentPosition();
    if (position > 0)
        ShowRecord(position - 1, false);
}

void CReceiveMessageDlg::OnNext()
{
    const int position = CurrentPosition();
    if (position >= 0 && position + 1 < m_pOwner->GetReceivedList().GetCount())
        ShowRecord(position + 1, false);
}

void CReceiveMessageDlg::OnSelectMessage(int index)
{
    ShowRecord(index, false);
}

void CReceiveMessageDlg::RemoveCurrent()
{
    // The list then shows the message after the removed one, or the one
    // before when the removed one was the last.
    CReceivedList& list = m_pOwner->GetReceivedList();
    if (!list.Remove(m_pMessage))
        return;
    m_pMessage = nullptr;
    if (list.IsEmpty()) {
        CReceivedMessages* owner = m_pOwner;
        DestroyWindow();
        owner->OnReceiveWindowClosed();
        return;
    }
    const int shown = list.GetShownPosition();
    const int removeAt = std::min(shown + 1, m_pSwitcher->GetButtonCount() - 1);
    m_pSwitcher->RemoveButton(removeAt);
    // The buttons before removeAt keep their numbers.
    for (int k = removeAt; k < m_pSwitcher->GetButtonCount(); ++k)
        m_pSwitcher->SetButtonText(k, StringFormat("%d", k + 1));
    m_pMessage = list.GetShown();
    ShowMessageAt();
}

// Commands on the message shown

bool CReceiveMessageDlg::Contains(const CWSPMessageData* record) const
{
    return m_pOwner->GetReceivedList().Contains(record);
}

// A message can arrive while a question of a command is open; the command
// still acts on the message it was given for.
void CReceiveMessageDlg::RemoveRecord(CWSPMessageData* record)
{
    if (!Contains(record))
        return;
    m_pMessage = record;
    RemoveCurrent();
}

void CReceiveMessageDlg::OnDelete()
{
    CWSPMessageData* record = m_pMessage;
    if (!record || !StopOrDiscardFiles(record))
        return;
    AddSenderAutomatically(Sender::Of(*record));
    RemoveRecord(record);
}

bool CReceiveMessageDlg::StoreInBox()
{
    CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
    const int capacity = CMessageBoxFiles::ValidCapacity(m_pSettings->GetSettings().m_nReceivedMessageNumber);
    return box.Store(GetDlgItemText(this, IDC_FROM), GetDlgItemText(this, IDC_TITLE),
                     GetDlgItemText(this, IDC_TIME), GetDlgItemText(this, IDC_BODY), capacity) != FALSE;
}

void CReceiveMessageDlg::OnStore()
{
    if (!m_pMessage)
        return;
    // A message that could not be stored stays, so it is not lost; the box
    // files have told the user why.
    CWSPMessageData* record = m_pMessage;
    if (!StopOrDiscardFiles(record) || !StoreInBox())
        return;
    AddSenderAutomatically(Sender::Of(*record));
    RemoveRecord(record);
}

void CReceiveMessageDlg::OnReply()
{
    CWSPMessageData* record = m_pMessage;
    if (!record)
        return;
    if (m_pDraft->HasDraft()) {
        if (GetPrompt().MessageBox(this, LoadString(IDS_CLEAR_CURRENT), "", MB_OKCANCEL | MB_ICONSTOP) !=
            IDOK)
            return;
        if (!Contains(record))
            return;
    }
    const CWspSettings& settings = m_pSettings->GetSettings();
    if (settings.m_nStampCheck != 0)
        PlayWaveAsync(settings.m_strStampPath);
    // The stamp is pressed for a moment while its animation restarts; the
    // clip is hidden meanwhile, or its stopped frame would cover the stamp.
    m_pStampAnimation->Stop();
    m_pStampAnimation->hide();
    m_pReply->setDown(true);
    QTimer::singleShot(100, this, [this] {
        m_pReply->setDown(false);
        m_pStampAnimation->show();
        m_pStampAnimation->Play();
    });

    // The record shown now is the one replied to.
    m_pDraft->StartReply(record->GetSenderIP(), SenderName(*record), "Re:" + record->GetTitle());
}

void CReceiveMessageDlg::OnPrint()
{
    CMessagePrinter::Print(this, "My message", m_font,
                           {GetDlgItemText(this, IDC_FROM), GetDlgItemText(this, IDC_TO),
                            GetDlgItemText(this, IDC_TITLE), GetDlgItemText(this, IDC_BODY)});
}

void CReceiveMessageDlg::OnShowPrivate()
{
    CWSPMessageData* record = m_pMessage;
    if (!record || !record->IsLocked())
        return;
    CPasswordDlg dlg(this);
    dlg.SetMode(1);
    if (dlg.DoModal() != IDOK || !Contains(record))
        return;
    if (dlg.GetEnteredPassword() == record->GetPassword()) {
        record->ClearLocked();
        if (record == m_pMessage)
            ShowCurrent();
    } else {
        GetPrompt().MessageBox(this, LoadString(IDS_RECEIVED_WRONG_PASSWORD), "", MB_OK);
    }
}

// The address book

void CReceiveMessageDlg::AddSenderAutomatically(const Sender& sender)
{
    CWspSettings& settings = m_pSettings->GetSettings();
    if (settings.m_nAutoAddressStore == 0)
        return;
    // The notice says the sender was added: a sender the book knows already
    // (or one the user chose not to add) gets none.
    if (!AddSender(sender) || settings.m_nAddressbookNotice == 0)
        return;
    COnceDisplayDlg notice(this);
    notice.SetMessage((sender.userName.IsEmpty() ? sender.computer : sender.userName) +
                      LoadString(IDS_ADDED_NOTICE));
    if (notice.DoModal() == IDOK)
        settings.SaveAddressbookNotice(notice.GetCheck() ? 0 : 1);
}

void CReceiveMessageDlg::OnAddToAddressBook()
{
    if (m_pMessage)
        AddSender(Sender::Of(*m_pMessage));
}

bool CReceiveMessageDlg::AddSender(const Sender& sender)
{
    CString question;
    switch (CSenderBookPolicy::DecideFromBook(sender)) {
    case CSenderBookPolicy::kAlreadyInBook:
        return false;
    case CSenderBookPolicy::kAppend:
        return CSenderBookPolicy::Append(sender) != FALSE;
    case CSenderBookPolicy::kAskSameAddress:
        question = LoadString(IDS_SAME_IP) + " - " + sender.ip + LoadString(IDS_ADD_TO_BOOK);
        break;
    case CSenderBookPolicy::kAskSameName:
        question = LoadString(IDS_SAME_ITEMS) + " - " + sender.userName + LoadString(IDS_ADD_TO_BOOK);
        break;
    }
    return GetPrompt().MessageBox(this, question, "", MB_OKCANCEL | MB_ICONSTOP) == IDOK &&
           CSenderBookPolicy::Append(sender) != FALSE;
}

// Window behaviour

void CReceiveMessageDlg::OnDestroy()
{
    // A window that destroyed itself is deleted later from the event loop,
    // possibly after the messenger: it hears nothing more from now on.
    StopListening();
    if (m_pStampAnimation)
        m_pStampAnimation->Close();
}

void CReceiveMessageDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintSkinBackground(painter, m_pSettings->GetSkin().GetReceiveBackground(), rect(),
                        palette().color(QPalette::Window));
    if (m_pBarTotal) {
        // The progress band under the skin: light yellow in a black line,
        // each bar in a frame of its own.
        painter.setPen(Qt::black);
        painter.setBrush(QColor(0xFF, 0xFF, 0xA0));
        painter.drawRect(0, m_nHeight, m_nWidth - 1, kProgressHeight - 1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QColor(90, 90, 90));
        for (const QWidget* bar : {static_cast<QWidget*>(m_pBarTotal), static_cast<QWidget*>(m_pBarFile)})
            painter.drawRect(bar->geometry().adjusted(-1, -1, 0, 0));
    }
}

void CReceiveMessageDlg::showEvent(QShowEvent* event)
{
    CSkinnedDialog::showEvent(event);
    const CWspSettings& settings = m_pSettings->GetSettings();
    if (!m_bPainted) {
        m_bPainted = TRUE;
        if (settings.m_nReceiveCheck != 0)
            PlayWaveAsync(settings.m_strReceivePath);
        if (settings.m_nOpenType != 4)
            m_pPlacement->PlayTransition(this, 1, settings.m_nOpenType, FALSE);
    }
    // The stamp stood still while the window was hidden.
    if (m_pStampAnimation && m_pStampAnimation->IsOpen() && !m_pStampAnimation->IsPlaying())
        m_pStampAnimation->Play();
}

void CReceiveMessageDlg::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window; its messages stay, and the next arrival
    // shows it again.
    if (m_pStampAnimation)
        m_pStampAnimation->Stop();
    event->ignore();
    hide();
}

void CReceiveMessageDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton &&
        !m_rcStamp.PtInRect(CPoint(event->position().toPoint().x(), event->position().toPoint().y()))) {
        StartDrag(*event);
        return;
    }
    CSkinnedDialog::mousePressEvent(event);
}

bool CReceiveMessageDlg::HandleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnReply();
        return true;
    default:
        return false;
    }
}

void CReceiveMessageDlg::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        CSkinnedDialog::keyPressEvent(event);
}

bool CReceiveMessageDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_pTitle || watched == m_pBody))
        return HandleKey(static_cast<QKeyEvent*>(event));
    return CSkinnedDialog::eventFilter(watched, event);
}

std::unique_ptr<QMenu> CReceiveMessageDlg::CreateContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    struct Item
    {
        const char* text;
        void (CReceiveMessageDlg::*command)();
        bool enabled;
        const char* picture; // in the skin folder
    };
    const bool autoAdd = m_pSettings->GetSettings().m_nAutoAddressStore != 0;
    const Item items[] = {
        {"&Reply", &CReceiveMessageDlg::OnReply, true, "MenuSend.bmp"},
        {"&Store", &CReceiveMessageDlg::OnStore, true, "MenuStore.bmp"},
        {"&Delete", &CReceiveMessageDlg::OnDelete, true, "MenuDelete.bmp"},
        {"Print &message...", &CReceiveMessageDlg::OnPrint, true, "MenuPrint.bmp"},
        {"&Password...", &CReceiveMessageDlg::OnShowPrivate, m_pMessage && m_pMessage->IsLocked(),
         "MenuPrivate.bmp"},
        {"&Add to address book", &CReceiveMessageDlg::OnAddToAddressBook, !autoAdd, "MenuAddressBook.bmp"},
    };
    for (const Item& item : items) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setEnabled(item.enabled);
        action->setIcon(MenuPictureIcon(m_pSettings->GetSkin().GetSkinDirectory() + item.picture));
        connect(action, &QAction::triggered, this, [this, command = item.command] { (this->*command)(); });
    }
    return menu;
}

void CReceiveMessageDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = CreateContextMenu();
    const QPoint at =
        event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5)) : event->globalPos();
    menu->exec(at);
}
