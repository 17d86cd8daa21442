#pragma once

#include "platform/ui/WindowDrag.h"

#include <QDialog>

class CGradientProgressCtrl;

// "E-mail Sending": the progress of the e-mail being sent, in percent.
// "Hide" hides the window; the owner destroys it when the send is over.
class CEmailFileProgressDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_HIDE = 257;

    explicit CEmailFileProgressDlg(QWidget* parent = nullptr);

    void SetProgress(int pos);
    int GetProgress() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CGradientProgressCtrl* m_pBar = nullptr;
    CWindowDrag m_drag{this};
};
