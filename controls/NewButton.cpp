/*
 * A push button painted from skin picture strips. Each state (Up, Down, Disabled, Hover) has a
 * frame index and either a preloaded picture or a file in a folder, loaded on first paint and
 * cached by name. paintEvent picks the state and lays its frame over the up frame. The enter,
 * move, leave and hide handlers track hover when it is enabled. The factories build a button from
 * four strip files sharing one base name, with the suffixes U, D, X and H.
 */
#include "controls/NewButton.h"

#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"

#include <QMouseEvent>
#include <QPainter>

CNewButton::CNewButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setMouseTracking(true);
    // The pictures have no focus look, so a focused button could not be told
    // from the others: the keyboard (Tab, Space) passes the buttons by.
    setFocusPolicy(Qt::NoFocus);
}

CNewButton::CNewButton(const CString& caption, QWidget* parent) : CNewButton(parent)
{
    setText(ToQString(caption));
}

CNewButton::~CNewButton() = default;

// A missing hover name reuses the up picture, and a frame index below 1 reuses the up frame: nUp 3
// with nDown 0 draws Down from frame 3. Preloaded pictures and the cache are dropped so the new
// files are read, and hover is turned on.
void CNewButton::SetSkin(const CString& dir, const CString& up, const CString& down, const CString& disabled,
                         const CString& hover, int cx, int cy, int nUp, int nDown, int nDisabled, int nHover)
{
    m_strDir = dir;
    m_names[Up] = up;
    m_names[Down] = down;
    m_names[Disabled] = disabled;
    m_names[Hover] = hover.IsEmpty() ? up : hover;
    m_cx = cx;
    m_cy = cy;
    m_index[Up] = nUp;
    m_index[Down] = nDown < 1 ? nUp : nDown;
    m_index[Disabled] = nDisabled < 1 ? nUp : nDisabled;
    m_index[Hover] = nHover < 1 ? nUp : nHover;
    for (auto& picture : m_preloaded)
        picture = nullptr;
    m_loaded.clear();
    m_bHover = true;
    updateGeometry();
    update();
}

// Passes no hover picture, then turns hover off and clears any hover already shown.
void CNewButton::SetSkin(const CString& dir, const CString& up, const CString& down, const CString& disabled,
                         int cx, int cy, int nUp, int nDown, int nDisabled)
{
    SetSkin(dir, up, down, disabled, CString(), cx, cy, nUp, nDown, nDisabled, 0);
    m_bHover = false;
    SetHovering(false);
}

// The pointers are stored, not owned, so the pictures must outlive their use by the button; in
// Picture they win over file names. Frame indexes are taken as given, with no fallback to the up
// frame.
void CNewButton::SetImages(const CDib* up, const CDib* down, const CDib* disabled, const CDib* hover, int cx,
                           int cy, int nUp, int nDown, int nDisabled, int nHover)
{
    m_preloaded[Up] = up;
    m_preloaded[Down] = down;
    m_preloaded[Disabled] = disabled;
    m_preloaded[Hover] = hover ? hover : up;
    m_cx = cx;
    m_cy = cy;
    m_index[Up] = nUp;
    m_index[Down] = nDown;
    m_index[Disabled] = nDisabled;
    m_index[Hover] = nHover;
    updateGeometry();
    update();
}

QSize CNewButton::sizeHint() const
{
    return m_cx > 0 && m_cy > 0 ? QSize(m_cx, m_cy) : QPushButton::sizeHint();
}

// The cache is keyed by file name, so states sharing a file load it once. A failed load stays
// cached and keeps yielding null, so the file is not read again. Example: folder skins/ and name
// Button1U.img give skins/Button1U.img.
const CDib* CNewButton::Picture(State state)
{
    if (m_preloaded[state])
        return m_preloaded[state];
    const CString& name = m_names[state];
    if (name.IsEmpty())
        return nullptr;
    auto& loaded = m_loaded[name];
    if (!loaded) {
        // The folder may be written with a trailing "\" or "/", or none.
        CString path = m_strDir;
        if (!path.IsEmpty() && (path.back() == '\\' || path.back() == '/'))
            path.pop_back();
        if (path.IsEmpty())
            path = name;
        else
            path += "/" + name;
        loaded = std::make_unique<CDib>(path);
    }
    return loaded->IsLoaded() ? loaded.get() : nullptr;
}

void CNewButton::paintEvent(QPaintEvent*)
{
    State state = Up;
    if (!isEnabled())
        state = Disabled;
    else if (isDown())
        state = Down;
    else if (m_hovering)
        state = Hover;
    // Every state is laid over the up picture, so a state without a picture
    // of its own (no frame, or a file that is missing) still shows the button
    // instead of the window behind it.
    QPainter painter(this);
    if (const CDib* up = Picture(Up))
        up->DrawFrame(0, 0, m_index[Up], m_cx, m_cy, painter);
    if (state == Up)
        return;
    if (const CDib* picture = Picture(state))
        picture->DrawFrame(0, 0, m_index[state], m_cx, m_cy, painter);
}

void CNewButton::SetHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    update();
}

void CNewButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (m_bHover)
        SetHovering(true);
}

// Mouse tracking, set in the constructor, delivers moves with no button held, so hover follows the
// pointer in and out of the button's rectangle.
void CNewButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    if (m_bHover)
        SetHovering(rect().contains(event->position().toPoint()));
}

void CNewButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    SetHovering(false);
}

// Clearing hover on hide means the button does not reappear drawn as hovered.
void CNewButton::hideEvent(QHideEvent* event)
{
    QPushButton::hideEvent(event);
    SetHovering(false);
}

// All four states use the same frame and the place's size. The folder is the program directory
// with a slash, which Picture strips before joining.
CNewButton* CNewButton::CreateStripButton(QWidget* parent, int id, const CString& caption, int frame,
                                          const QRect& place, const CString& strips)
{
    auto* button = new CNewButton(caption, parent);
    SetDlgCtrlID(button, id);
    button->setGeometry(place);
    button->setAutoDefault(false);
    button->SetSkin(GetProgramDirectory() + "/", strips + "U.img", strips + "D.img", strips + "X.img",
                    strips + "H.img", place.width(), place.height(), frame, frame, frame, frame);
    return button;
}

CNewButton* CNewButton::CreateDialogButton(QWidget* parent, int id, const CString& caption, int frame,
                                           int left, int top)
{
    return CreateStripButton(parent, id, caption, frame, QRect(left, top, 59, 15), "Button1");
}

CNewButton* CNewButton::CreateLargeDialogButton(QWidget* parent, int id, const CString& caption, int frame,
                                                int left, int top)
{
    return CreateStripButton(parent, id, caption, frame, QRect(left, top, 60, 25), "Button2");
}
