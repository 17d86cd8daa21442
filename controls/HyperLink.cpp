/*
 * A label that acts as a link. Its text colour comes from the colours shared by every link and
 * three per-link flags (over, pressed, visited), and ApplyColour writes it into the palette after
 * each mouse, focus or visited change. Font, cursor and size follow the style bits. Following the
 * link goes through the static GotoURL, which turns the address into a URL with AddressUrl, checks
 * that a local file exists and hands it to OpenUrl. On failure FollowLink beeps and shows
 * GetErrorText's text in a box.
 */
#include "controls/HyperLink.h"

#include "platform/base/MessageBox.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ShellOpen.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

#include <optional>

namespace {

// The success code of GotoURL; FollowLink counts any result above 32 as success.
constexpr int kOpened = 42;

// The address as the desktop is handed it: a path (with no scheme, or a
// one-letter one that is a drive letter rather than a scheme) is a document
// on this computer.
QUrl AddressUrl(const QString& text)
{
    // Tolerant parsing gives a drive path a one-letter scheme and a bare name none, so both become
    // absolute local files, a relative one resolved against the current directory; an address with
    // a longer scheme such as https keeps its URL.
    QUrl url(text, QUrl::TolerantMode);
    if (url.scheme().size() <= 1)
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    return url;
}

// Created on first use and shared by every link, in the order link, focus, visited, hover; the
// hover colour starts as plain red, not kHighlightColour.
CHyperLink::Colours& SharedColours()
{
    static CHyperLink::Colours colours{RGB(0, 0, 255), RGB(0, 128, 128), RGB(128, 0, 128), RGB(255, 0, 0)};
    return colours;
}

std::optional<QCursor>& SharedCursor()
{
    static std::optional<QCursor> cursor;
    return cursor;
}

} // namespace

// Strong focus lets Tab and clicks give the link the focus, which Space needs. The default style
// underlines the font and sets the hand cursor here.
CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setTextFormat(Qt::PlainText);
    ApplyFont();
    ApplyCursor();
    ApplyColour();
}

CHyperLink::~CHyperLink() = default;

void CHyperLink::SetURL(const CString& url)
{
    m_strURL = url;
    if (text().isEmpty())
        setText(ToQString(url));
    setToolTip(ToQString(url));
    PositionWindow();
}

void CHyperLink::SetWindowText(const CString& text)
{
    setText(ToQString(text));
    if (m_strURL.IsEmpty()) {
        m_strURL = text;
        setToolTip(ToQString(text));
    }
    PositionWindow();
}

void CHyperLink::SetFont(const QFont& font)
{
    setFont(font);
    ApplyFont();
    PositionWindow();
}

void CHyperLink::SetColours(COLORREF link, COLORREF focus, COLORREF visited, COLORREF hover)
{
    SetColours(Colours{link, focus, visited, hover});
}

// Only stores the colours: links already shown keep theirs until their next ApplyColour, on hover,
// press, focus or visit.
void CHyperLink::SetColours(const Colours& colours)
{
    SharedColours() = colours;
}

CHyperLink::Colours CHyperLink::GetColours()
{
    return SharedColours();
}

void CHyperLink::SetLinkCursor(const QCursor& cursor)
{
    SharedCursor() = cursor;
}

QCursor CHyperLink::GetLinkCursor()
{
    if (!SharedCursor())
        SharedCursor() = QCursor(Qt::PointingHandCursor);
    return *SharedCursor();
}

void CHyperLink::SetVisited(bool visited)
{
    m_bVisited = visited;
    ApplyColour();
}

// Example: from the default style, removing StyleUnderline and adding StyleNoHandCursor leaves
// StyleSizeToFit, StyleGetFocusOnClick and StyleNoHandCursor; with apply the font loses its
// underline and the link's own cursor is unset.
bool CHyperLink::ModifyLinkStyle(DWORD remove, DWORD add, bool apply)
{
    if ((remove & add) != 0)
        return false;
    m_dwStyle = (m_dwStyle & ~remove) | add;
    if (apply) {
        if (((remove | add) & StyleUnderline) != 0)
            ApplyFont();
        if ((add & StyleSizeToFit) != 0)
            PositionWindow();
        if ((remove & StyleUseHover) != 0)
            ApplyColour();
        if (((remove | add) & StyleNoHandCursor) != 0)
            ApplyCursor();
    }
    return true;
}

// Hover wins only with StyleUseHover. Next comes the focus colour while m_bPressed is set, which
// both a left press and gaining the focus do, unless StyleNoActiveColour is set. Otherwise the
// visited or link colour is used.
COLORREF CHyperLink::GetCurrentColour() const
{
    const Colours& colours = SharedColours();
    if (m_bOverControl && (m_dwStyle & StyleUseHover) != 0) {
        if (colours.hover == kHighlightColour) {
            const QColor highlight = palette().color(QPalette::Highlight);
            return RGB(highlight.red(), highlight.green(), highlight.blue());
        }
        return colours.hover;
    }
    if (m_bPressed && (m_dwStyle & StyleNoActiveColour) == 0)
        return colours.focus;
    return m_bVisited ? colours.visited : colours.link;
}

void CHyperLink::ApplyColour()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ToQColor(GetCurrentColour()));
    setPalette(colours);
    update();
}

void CHyperLink::ApplyFont()
{
    QFont linkFont = font();
    linkFont.setUnderline((m_dwStyle & StyleUnderline) != 0);
    setFont(linkFont);
}

void CHyperLink::ApplyCursor()
{
    if ((m_dwStyle & StyleNoHandCursor) != 0)
        unsetCursor();
    else
        setCursor(GetLinkCursor());
}

// Shrinks the control to its single-line text. Example: at left 10 and 100 wide, a text 40 wide
// with centred alignment moves to left 10 + (100 - 40) / 2 = 40. Right alignment keeps the right
// edge. Without vertical centring the top stays.
void CHyperLink::PositionWindow()
{
    if ((m_dwStyle & StyleSizeToFit) == 0)
        return;
    const QFontMetrics metrics(font());
    const QSize textSize = metrics.size(Qt::TextSingleLine, text());
    const QRect old = geometry();
    QRect fitted(old.topLeft(), textSize);
    // The text keeps its alignment inside the space the control had.
    if (alignment() & Qt::AlignHCenter)
        fitted.moveLeft(old.left() + (old.width() - textSize.width()) / 2);
    else if (alignment() & Qt::AlignRight)
        fitted.moveRight(old.right());
    if (alignment() & Qt::AlignVCenter)
        fitted.moveTop(old.top() + (old.height() - textSize.height()) / 2);
    setGeometry(fitted);
}

void CHyperLink::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    m_bOverControl = true;
    ApplyColour();
}

void CHyperLink::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    m_bOverControl = false;
    ApplyColour();
}

// Only the left button acts. With StyleDownClick the link is followed on the press itself;
// m_bPressed is set either way for the release.
void CHyperLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    if ((m_dwStyle & StyleGetFocusOnClick) != 0)
        setFocus(Qt::MouseFocusReason);
    if ((m_dwStyle & StyleDownClick) != 0)
        FollowLink();
    m_bPressed = true;
    ApplyColour();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // Follows only when the press began here, StyleDownClick did not already follow it, and the
    // pointer is still inside, so dragging off before release cancels.
    if (m_bPressed && (m_dwStyle & StyleDownClick) == 0 && rect().contains(event->position().toPoint()))
        FollowLink();
}

void CHyperLink::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    m_bPressed = true;
    ApplyColour();
}

void CHyperLink::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    m_bOverControl = false;
    m_bPressed = false;
    ApplyColour();
}

void CHyperLink::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        FollowLink();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CHyperLink::FollowLink()
{
    // A result of 32 or less is a failure; success marks the link visited, which recolours it.
    const int result = GotoURL(m_strURL, 5);
    if (result <= 32) {
        QApplication::beep();
        ReportError(window(), result, m_strURL);
        return;
    }
    SetVisited(true);
}

void CHyperLink::ReportError(QWidget* parent, int code, const CString& address)
{
    GetPrompt().MessageBox(parent, "Can't open link:\n\n" + GetErrorText(code, address), CString(),
                           MB_OK | MB_ICONEXCLAMATION);
}

int CHyperLink::GotoURL(const CString& address, int showCommand)
{
    (void)showCommand;
    // An address that is empty after trimming, or a local file that does not exist, fails with
    // kFileNotFound before anything is opened.
    const QString text = ToQString(address).trimmed();
    if (text.isEmpty())
        return kFileNotFound;
    const QUrl url = AddressUrl(text);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return kFileNotFound;
    return OpenUrl(url) ? kOpened : kNoAssociation;
}

CString CHyperLink::GetErrorText(int code, const CString& address)
{
    if (code == kFileNotFound)
        return "The specified file was not found.";
    // Nothing took the address: say what is missing, and for what.
    const QUrl url = AddressUrl(ToQString(address).trimmed());
    // Resolved as GotoURL resolves it, so a file is named by its absolute path.
    if (url.isLocalFile())
        return "No program is set up to open the file\n" + FromQString(url.toLocalFile());
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return "No web browser is set up to open\n" + address;
    return "No program is set up to open\n" + address;
}
