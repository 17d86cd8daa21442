#include "transfer/EmailFileProgressDlg.h"

#include "controls/GradientProgressCtrl.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"

#include <QLabel>
#include <QPainter>

CEmailFileProgressDlg::CEmailFileProgressDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("E-mail Sending"));
    PaintWindowWhite(this);
    m_pBar = new CGradientProgressCtrl(this);
    m_pBar->setGeometry(120, 5, 205, 15);
    m_pBar->SetRange(0, 100);
    m_pBar->SetStartColour(0xFFFFC0);
    m_pBar->SetEndColour(0xFF0000);
    auto* label = new QLabel(QStringLiteral("E-mail Sending"), this);
    label->setGeometry(5, 10, 110, 15);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Cell 2 of the larger button strips says "Hide".
    CNewButton* hide = CNewButton::CreateLargeDialogButton(this, IDC_HIDE, "Hide", 2, 120, 25);
    connect(hide, &QPushButton::clicked, this, &QWidget::hide);
    setGeometry(100, 70, 340, 60);
}

void CEmailFileProgressDlg::SetProgress(int pos)
{
    m_pBar->SetPos(pos);
}

void CEmailFileProgressDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The bar sits in a thin frame, so its empty part still reads as a bar.
    QPainter painter(this);
    painter.setPen(QColor(120, 130, 145));
    painter.drawRect(m_pBar->geometry().adjusted(-1, -1, 0, 0));
}

int CEmailFileProgressDlg::GetProgress() const
{
    return m_pBar->GetPos();
}

bool CEmailFileProgressDlg::event(QEvent* event)
{
    // Dragged by its body, as by a caption.
    return m_drag.DragByBody(*event) || QDialog::event(event);
}
