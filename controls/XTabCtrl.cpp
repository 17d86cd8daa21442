#include "controls/XTabCtrl.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

namespace {

const QColor kBackground(106, 151, 171);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kLightGrey(192, 192, 192);
const QColor kGrey(128, 128, 128);

// The tab font, written as the fourteen fields of a font description: height,
// width, escapement, orientation, weight, italic, underline, strike-out,
// character set, output precision, clip precision, quality, pitch and family,
// face name. A negative height is the character height in pixels.
const char* const kTabFontDescription = "-11,0,0,0,400,0,0,0,0,1,2,1,34,MS Sans Serif";

QFont FontFromDescription(const QString& description)
{
    const QStringList fields = description.split(QLatin1Char(','));
    QFont font;
    if (fields.size() != 14)
        return font;
    const int height = fields[0].toInt();
    font.setPixelSize(std::max(1, std::abs(height)));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(fields[4].toInt(), 1, 1000)));
    font.setItalic(fields[5].toInt() != 0);
    font.setUnderline(fields[6].toInt() != 0);
    font.setStrikeOut(fields[7].toInt() != 0);
    // The face of the description where it is installed; a clear sans face
    // that covers Latin and Korean text otherwise.
    font.setFamilies(
        {fields[13].trimmed(), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK KR")});
    return font;
}

// A raised edge: light grey and white on the top and left, black and grey on the bottom and right.
void DrawRaisedEdge(QPainter& painter, const CRect& rect)
{
    Draw3dRect(painter, rect, FromQColor(kLightGrey), FromQColor(kBlack));
    const CRect inner(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    Draw3dRect(painter, inner, FromQColor(kWhite), FromQColor(kGrey));
}

bool CanTakeFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

CXTabCtrl::CXTabCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_font = FontFromDescription(QString::fromLatin1(kTabFontDescription));
    setFont(m_font);
}

CXTabCtrl::~CXTabCtrl() = default;

BOOL CXTabCtrl::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id)
{
    if (!(style & (kTabsTop | kTabsBottom)))
        style |= kTabsTop;
    m_dwStyle = style & (kTabsTop | kTabsBottom);
    m_nID = id;
    setParent(parent);
    setGeometry(rect.ToQRect());
    setCursor(Qt::ArrowCursor);
    m_font = FontFromDescription(QString::fromLatin1(kTabFontDescription));
    setFont(m_font);
    show();
    return TRUE;
}

CXTabItem* CXTabCtrl::GetTab(int index) const
{
    if (index < 0 || index >= GetTabCount())
        return nullptr;
    return m_tabs[static_cast<std::size_t>(index)].get();
}

int CXTabCtrl::GetTabHeight() const
{
    return (m_dwStyle & kTabsTop) ? 22 : 24;
}

CSize CXTabCtrl::GetTabSize(int index) const
{
    if (const CXTabItem* tab = GetTab(index))
        return CSize(tab->GetWidth(), GetTabHeight());
    int total = 0;
    for (const auto& tab : m_tabs)
        total += tab->GetWidth();
    return CSize(total, GetTabHeight());
}

int CXTabCtrl::AddTab(const CString& title, DWORD data, const QIcon& icon)
{
    std::unique_ptr<CXTabItem> item = CXTabItem::Create(title, this);
    if (!item)
        return -1;
    item->SetIcon(icon);
    item->SetData(data);
    m_tabs.push_back(std::move(item));
    RecalcLayout();
    update();
    return GetTabCount() - 1;
}

BOOL CXTabCtrl::DeleteTab(int index)
{
    if (!GetTab(index))
        return FALSE;
    m_tabs.erase(m_tabs.begin() + index);
    if (index < m_nCurSel) {
        --m_nCurSel;
    } else if (index == m_nCurSel) {
        // The removed tab was current: its neighbour takes over, announced as
        // a change from no selection.
        m_nCurSel = -1;
        SelectTab(std::min(index, GetTabCount() - 1));
    }
    RecalcLayout();
    update();
    return TRUE;
}

CRect CXTabCtrl::GetPageRect() const
{
    CRect rect(2, 2, width() - 2, height() - 2);
    if (m_dwStyle & kTabsTop)
        rect.top += GetTabHeight();
    else
        rect.bottom -= GetTabHeight();
    return rect;
}

int CXTabCtrl::HitTest(CPoint point) const
{
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_tabs[static_cast<std::size_t>(i)]->HitTest(point))
            return i;
    return -1;
}

void CXTabCtrl::SendNotify(int code)
{
    if (parentWidget())
        emit Notify(m_nID, code);
}

void CXTabCtrl::SelectTab(int index)
{
    if (index < 0 || index >= GetTabCount() || index == m_nCurSel)
        return;
    SendNotify(TCN_SELCHANGING);
    OnSelectTab(m_nCurSel, index);
    m_nCurSel = index;
    update();
    SendNotify(TCN_SELCHANGE);
}

void CXTabCtrl::OnSelectTab(int oldIndex, int newIndex)
{
    (void)oldIndex;
    (void)newIndex;
}

void CXTabCtrl::RecalcLayout()
{
    if (m_tabs.empty())
        return;
    const QFontMetrics metrics(m_font);
    int x = 1;
    for (const auto& tab : m_tabs) {
        tab->SetWidth(tab->MeasureWidth(metrics));
        tab->SetX(x);
        x += tab->GetWidth();
    }
    RecalcTabPositions(x, width());
}

void CXTabCtrl::RecalcTabPositions(int total, int available)
{
    if (total <= available || m_tabs.empty())
        return;
    const int count = GetTabCount();
    const int each = available / count;
    int x = 1;
    for (int i = 0; i < count; ++i) {
        CXTabItem* tab = m_tabs[static_cast<std::size_t>(i)].get();
        tab->SetX(x);
        tab->SetWidth(i < count - 1 ? each : available - x);
        x += tab->GetWidth();
    }
}

void CXTabCtrl::BeginDraw(QPainter& painter)
{
    painter.setFont(m_font);
    painter.setBackgroundMode(Qt::TransparentMode);
}

void CXTabCtrl::EndDraw(QPainter& painter)
{
    painter.setFont(font());
}

void CXTabCtrl::paintEvent(QPaintEvent*)
{
    // Qt paints widgets into a back buffer and shows it in one step.
    QPainter painter(this);
    BeginDraw(painter);
    painter.fillRect(rect(), kBackground);
    CRect page(0, 0, width(), height());
    if (m_dwStyle & kTabsTop)
        page.top += GetTabHeight() - 1;
    else
        page.bottom -= GetTabHeight() - 1;
    DrawRaisedEdge(painter, page);
    const BOOL focused = hasFocus() ? TRUE : FALSE;
    for (int i = 0; i < GetTabCount(); ++i)
        m_tabs[static_cast<std::size_t>(i)]->Paint(painter, i == m_nCurSel ? TRUE : FALSE, focused);
    EndDraw(painter);
}

void CXTabCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CXTabCtrl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CXTabCtrl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CXTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        const int index = HitTest(CPoint(event->position().toPoint()));
        SelectTab(index);
        if (index >= 0)
            SendNotify(NM_CLICK);
    }
    QWidget::mousePressEvent(event);
}

UINT CXTabCtrl::TranslateKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool shift = mods == Qt::ShiftModifier;
    const bool none = mods == Qt::NoModifier;
    switch (key) {
    case Qt::Key_Left:
        return none ? ID_TAB_PREVIOUS : 0;
    case Qt::Key_Right:
        return none ? ID_TAB_NEXT : 0;
    case Qt::Key_Home:
        return none ? ID_TAB_FIRST : 0;
    case Qt::Key_End:
        return none ? ID_TAB_LAST : 0;
    case Qt::Key_Down:
        return none ? ID_TAB_FOCUS_CHILD : 0;
    case Qt::Key_Up:
        return ctrl ? ID_TAB_CTRL_FOCUS_CHILD : 0;
    case Qt::Key_Tab:
        return none ? ID_TAB_NEXT_STOP : (ctrl ? ID_TAB_CTRL_NEXT : 0);
    case Qt::Key_Backtab:
        // Shift+Tab arrives as Backtab with Shift held.
        return shift ? ID_TAB_PREVIOUS_STOP : (ctrlShift ? ID_TAB_CTRL_PREVIOUS : 0);
    default:
        return 0;
    }
}

bool CXTabCtrl::event(QEvent* event)
{
    // Keys are taken before Qt's own Tab handling, as an accelerator table would.
    if (event->type() == QEvent::KeyPress && !m_tabs.empty()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (const UINT command = TranslateKey(key->key(), key->modifiers())) {
            // The command runs first (its selection notices go out), then the
            // parent hears that a key was translated.
            OnCommand(command);
            SendNotify(TCN_KEYDOWN);
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CXTabCtrl::OnCommand(UINT command)
{
    const int count = GetTabCount();
    if (count == 0)
        return;
    switch (command) {
    case ID_TAB_PREVIOUS:
    case ID_TAB_CTRL_PREVIOUS:
        SelectTab(m_nCurSel <= 0 ? count - 1 : m_nCurSel - 1);
        break;
    case ID_TAB_NEXT:
    case ID_TAB_CTRL_NEXT:
        SelectTab((m_nCurSel + 1) % count);
        break;
    case ID_TAB_FIRST:
        SelectTab(0);
        break;
    case ID_TAB_LAST:
        SelectTab(count - 1);
        break;
    case ID_TAB_FOCUS_CHILD:
    case ID_TAB_CTRL_FOCUS_CHILD:
        FocusFirstChild();
        break;
    case ID_TAB_NEXT_STOP:
        FocusNextTabStop(true);
        break;
    case ID_TAB_PREVIOUS_STOP:
        FocusNextTabStop(false);
        break;
    default:
        break;
    }
}

void CXTabCtrl::FocusFirstChild()
{
    // The first child that is shown: a hidden page never gets the focus.
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        if (CanTakeFocus(child)) {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
        for (QWidget* inner : child->findChildren<QWidget*>()) {
            if (CanTakeFocus(inner)) {
                inner->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        return;
    }
}

void CXTabCtrl::FocusNextTabStop(bool forward)
{
    // Tab enters the page shown (a child of this control) at its first tab
    // stop, and goes on to the parent's next tab stop when the page has none.
    // Shift+Tab goes to the parent's previous tab stop, or round to the page's
    // last one when the parent has no other. So Tab and Shift+Tab walk the
    // strip, the page's controls and the parent's others in a circle. Hidden
    // pages and their controls are not tab stops.
    if (forward) {
        for (QWidget* inner = nextInFocusChain(); inner && isAncestorOf(inner);
             inner = inner->nextInFocusChain()) {
            if (!inner->isWindow() && CanTakeFocus(inner)) {
                inner->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
    // The focus chain runs round the window: backwards from the strip it
    // meets the parent's other stops before the page's, which follow the strip.
    QWidget* candidate = forward ? nextInFocusChain() : previousInFocusChain();
    while (candidate && candidate != this) {
        if ((!forward || !isAncestorOf(candidate)) && candidate->window() == window() &&
            CanTakeFocus(candidate)) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    }
}
