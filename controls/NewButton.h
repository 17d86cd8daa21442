#pragma once

#include "controls/Dib.h"

#include "platform/base/String.h"

#include <QPushButton>

#include <map>
#include <memory>

// A push button that paints itself from skin strips: one picture each for
// up, pressed, disabled and hover, each a frame of a strip. The caption is
// part of the picture and is not drawn; the button keeps it as its text for
// keyboard and accessibility use.
//
// A state without a picture of its own (no frame, or a file that is missing)
// shows the up picture.
//
// The button takes no focus: Tab passes it by and Space never presses it.
//
// Hover is tracked per button from the pointer entering and leaving it, so a
// button that goes away while hovered leaves the others unaffected.
class CNewButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CNewButton(QWidget* parent = nullptr);
    CNewButton(const CString& caption, QWidget* parent);
    ~CNewButton() override;

    // Pictures by file name in dir. An empty hover name means the up picture;
    // nDown, nDisabled and nHover below 1 mean nUp. Turns hover on.
    void SetSkin(const CString& dir, const CString& up, const CString& down, const CString& disabled,
                 const CString& hover, int cx, int cy, int nUp, int nDown, int nDisabled, int nHover);
    // The same without a hover picture; turns hover off.
    void SetSkin(const CString& dir, const CString& up, const CString& down, const CString& disabled, int cx,
                 int cy, int nUp, int nDown, int nDisabled);
    // Preloaded pictures (not owned; they must outlive the button). A null
    // hover picture means the up picture. Indexes are taken as given: a
    // negative index gives that state no picture of its own.
    void SetImages(const CDib* up, const CDib* down, const CDib* disabled, const CDib* hover, int cx, int cy,
                   int nUp, int nDown, int nDisabled, int nHover);

    // A dialog's push button, 59 x 15 at left, top, drawn from the program
    // directory's "Button1" strips; frame is its caption's cell there.
    static CNewButton* CreateDialogButton(QWidget* parent, int id, const CString& caption, int frame,
                                          int left, int top);
    // The larger 60 x 25 push button of the transfer windows, drawn from the
    // program directory's "Button2" strips; frame is its caption's cell there.
    static CNewButton* CreateLargeDialogButton(QWidget* parent, int id, const CString& caption, int frame,
                                               int left, int top);

    bool IsHovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A dialog's push button at place, drawn from the program directory's
    // "<strips>U.img", "D", "X" and "H" strips; frame is its caption's cell.
    static CNewButton* CreateStripButton(QWidget* parent, int id, const CString& caption, int frame,
                                         const QRect& place, const CString& strips);

    enum State
    {
        Up,
        Down,
        Disabled,
        Hover,
        StateCount
    };

    void SetHovering(bool hovering);
    // The picture of a state: preloaded, else loaded from the skin folder
    // once and kept until the skin changes. Null when there is none.
    const CDib* Picture(State state);

    const CDib* m_preloaded[StateCount] = {};
    CString m_names[StateCount];
    int m_index[StateCount] = {};
    CString m_strDir;
    int m_cx = 0;
    int m_cy = 0;
    bool m_bHover = true;
    bool m_hovering = false;
    std::map<CString, std::unique_ptr<CDib>> m_loaded;
};
