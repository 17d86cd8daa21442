#pragma once

#include "platform/base/String.h"

#include <QDialog>
#include <QPointer>

class QLabel;

// A notice about something the network caused (a failed file reception, a
// failed e-mail, a peer that rejected or ended a chat). It is shown without
// a nested event loop and without blocking the other windows, so that what
// peers send keeps being handled while it stands. The same kind of notice
// coming again while it stands is counted in it, showing the newest text,
// rather than opening another: "Connecting Error (12)". A text that names
// what a peer announced (a file, a name) may be as long as the peer likes:
// such a text is cut with CutText before it is shown, long words wrap, and
// the window is never wider than the screen. It deletes itself when closed.
// Opening while a dialog of this program waits for the user, it opens below
// that dialog and leaves it the focus.
class CNoticeWnd : public QDialog
{
    Q_OBJECT

public:
    // The most characters of a network text a notice shows: a longer one
    // keeps its first and last characters around "..." (CutText).
    static constexpr int kMaxTextCharacters = 160;
    // The widest the window grows (less on a narrower screen).
    static constexpr int kMaxWidth = 480;

    CNoticeWnd(QWidget* parent, const CString& text);

    // The notice happened once more, now saying text.
    void Repeat(const CString& text);
    // The newest text.
    const CString& GetText() const { return m_strText; }
    int GetCount() const { return m_nCount; }
    // What the notice reads: the text, and the count once it is above one.
    CString GetShownText() const;

    // text cut in its middle to at most kMaxTextCharacters characters.
    static CString CutText(const CString& text);

    // The notice held in slot while it stands, else null (and the slot
    // cleared). The one rule for every owner that tells more of a kind to
    // the notice already standing: a notice the user closed is only hidden
    // until the event loop deletes it, and what is told to it then would be
    // seen by no one, so it no longer stands.
    static CNoticeWnd* Standing(QPointer<CNoticeWnd>& slot);

    void setVisible(bool visible) override;

private:
    void ShowText();

    CString m_strText;
    int m_nCount = 1;
    QLabel* m_pLabel = nullptr;
};
