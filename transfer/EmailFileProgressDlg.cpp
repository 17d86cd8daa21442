#include "transfer/EmailFileProgressDlg.h"

#include "controls/GradientProgressCtrl.h"
#include "platform/ui/ControlId.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

CEmailFileProgressDlg::CEmailFileProgressDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("E-mail Sending"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);
    m_pBar = new CGradientProgressCtrl(this);
    m_pBar->setGeometry(120, 5, 205, 15);
    m_pBar->SetRange(0, 100);
    m_pBar->SetStartColour(0xFFFFC0);
    m_pBar->SetEndColour(0xFF0000);
    auto* label = new QLabel(QStringLiteral("E-mail Sending"), this);
    label->setGeometry(5, 10, 110, 15);
    auto* hide = new QPushButton(QStringLiteral("Hide"), this);
    SetDlgCtrlID(hide, IDC_HIDE);
    hide->setGeometry(120, 25, 60, 25);
    connect(hide, &QPushButton::clicked, this, &QWidget::hide);
    setGeometry(100, 70, 340, 60);
}

void CEmailFileProgressDlg::SetProgress(int pos)
{
    m_pBar->SetPos(pos);
}

int CEmailFileProgressDlg::GetProgress() const
{
    return m_pBar->GetPos();
}

bool CEmailFileProgressDlg::event(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && windowHandle()) {
            windowHandle()->startSystemMove();
            return true;
        }
    }
    return QDialog::event(event);
}
