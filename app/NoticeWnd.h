#pragma once

#include "platform/base/String.h"

#include <QDialog>

class QLabel;

// A notice about something the network caused (a failed file reception, a
// failed e-mail, a peer that rejected or ended a chat). It is shown without
// a nested event loop and without blocking the other windows, so that what
// peers send keeps being handled while it stands. The same notice coming
// again while it stands is counted in it rather than opening another:
// "Connecting Error (12)". It deletes itself when closed.
class CNoticeWnd : public QDialog
{
    Q_OBJECT

public:
    CNoticeWnd(QWidget* parent, const CString& text);

    // The notice happened once more.
    void Repeat();
    const CString& GetText() const { return m_strText; }
    int GetCount() const { return m_nCount; }
    // What the notice reads: the text, and the count once it is above one.
    CString GetShownText() const;

private:
    CString m_strText;
    int m_nCount = 1;
    QLabel* m_pLabel = nullptr;
};
