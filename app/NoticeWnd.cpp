#include "app/NoticeWnd.h"

#include "platform/ui/QtString.h"
#include "platform/ui/WindowStacking.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// After this many characters without a space a line may break, so that a long
// name wraps inside the window's width instead of widening it.
constexpr int kLongestUnbrokenRun = 24;
const QChar kBreakOpportunity(0x200B); // zero-width space

// Moves a cut at index off the middle of a surrogate pair.
qsizetype CharacterBoundary(const QString& text, qsizetype index)
{
    return index > 0 && index < text.size() && text[index].isLowSurrogate() ? index - 1 : index;
}

// The text as the label shows it: long runs without a space may break.
QString Breakable(const QString& text)
{
    QString shown;
    shown.reserve(text.size() + text.size() / kLongestUnbrokenRun);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestUnbrokenRun && !c.isLowSurrogate()) {
            shown += kBreakOpportunity;
            run = 1;
        }
        shown += c;
    }
    return shown;
}

} // namespace

CNoticeWnd::CNoticeWnd(QWidget* parent, const CString& text) : QDialog(parent), m_strText(text)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowModality(Qt::NonModal);
    auto* layout = new QVBoxLayout(this);
    m_pLabel = new QLabel(this);
    m_pLabel->setWordWrap(true);
    m_pLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Never wider than the screen, so that Ok is always in reach.
    const QScreen* screen = parent ? parent->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : kMaxWidth;
    setMaximumWidth(std::clamp(screenWidth, 1, kMaxWidth));
    ShowText();
}

void CNoticeWnd::setVisible(bool visible)
{
    const bool belowDialog = visible && !isVisible() && WaitingDialog(this);
    if (!belowDialog) {
        QDialog::setVisible(visible);
        return;
    }
    setAttribute(Qt::WA_ShowWithoutActivating);
    QDialog::setVisible(true);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    KeepWaitingDialogInFront(this);
}

void CNoticeWnd::Repeat(const CString& text)
{
    ++m_nCount;
    m_strText = text;
    ShowText();
}

void CNoticeWnd::ShowText()
{
    m_pLabel->setText(Breakable(ToQString(GetShownText())));
    layout()->activate();
    // The wrapped text is as tall as the window's width makes it. A window
    // not shown yet takes the width it asks for within its maximum, and the
    // height for that width (not for the wider line the maximum cuts); a
    // standing window keeps its width and grows taller for a longer text. So
    // every line of the text shows.
    if (!isVisible()) {
        const int width = std::min(sizeHint().width(), maximumWidth());
        resize(width, std::max(heightForWidth(width), sizeHint().height()));
    } else if (const int needed = heightForWidth(width()); needed > height()) {
        resize(width(), needed);
    }
}

CString CNoticeWnd::GetShownText() const
{
    if (m_nCount == 1)
        return m_strText;
    return m_strText + StringFormat(" (%d)", m_nCount);
}

CString CNoticeWnd::CutText(const CString& text)
{
    const QString whole = ToQString(text);
    if (whole.size() <= kMaxTextCharacters)
        return text;
    // The start says what happened, the end often what it happened to (a
    // name before " has finished private chat.").
    const qsizetype tail = kMaxTextCharacters / 4;
    const qsizetype head = kMaxTextCharacters - tail - 3;
    const qsizetype headEnd = CharacterBoundary(whole, head);
    const qsizetype tailStart = CharacterBoundary(whole, whole.size() - tail);
    return FromQString(whole.left(headEnd) + QStringLiteral("...") + whole.mid(tailStart));
}

CNoticeWnd* CNoticeWnd::Standing(QPointer<CNoticeWnd>& slot)
{
    if (slot && !slot->isVisible())
        slot = nullptr;
    return slot.data();
}
