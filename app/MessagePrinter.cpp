#include "app/MessagePrinter.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>

namespace {

// Positions in tenths of a millimetre from the top-left corner of the
// printable area.
constexpr int kLeft = 100;
constexpr int kRight = 1900;
constexpr int kFromTop = 100;
constexpr int kToTop = 170;
constexpr int kTitleTop = 240;
constexpr int kBodyTop = 450;
constexpr int kBottom = 2900;
// Where the text goes on after a page break.
constexpr int kPageTop = 100;

// Lays text out line by line down a column and starts a new page whenever
// the next line would pass the bottom.
class CColumnWriter
{
public:
    CColumnWriter(QPrinter& printer, QPainter& painter, const QFont& font)
        : m_printer(printer), m_painter(painter), m_font(font), m_scale(printer.resolution() / 254.0)
    {
        m_left = At(kLeft);
        m_width = std::max(1.0, std::min(At(kRight), static_cast<double>(printer.width())) - m_left);
        m_bottom = std::min(At(kBottom), static_cast<double>(printer.height()));
        m_pageTop = At(kPageTop);
        m_y = m_pageTop;
    }

    // Continues no higher than top (tenths of a millimetre) on the first
    // page; after a page break the text simply goes on.
    void MoveDownTo(int top)
    {
        if (m_nPage == 0)
            m_y = std::max(m_y, At(top));
    }

    // Writes text from the current position; "\r\n", "\n" and "\r" end lines.
    void Write(const CString& text)
    {
        QString all = ToQString(text);
        all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& paragraph : all.split(QLatin1Char('\n')))
            WriteParagraph(paragraph);
    }

private:
    double At(int tenths) const { return tenths * m_scale; }

    void WriteParagraph(const QString& paragraph)
    {
        QTextLayout layout(paragraph, m_font, &m_printer);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_width);
            line.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        if (layout.lineCount() == 0) {
            NextLine(QFontMetricsF(m_font, &m_printer).lineSpacing());
            return;
        }
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const double top = NextLine(line.height());
            line.draw(&m_painter, QPointF(m_left, top));
        }
    }

    // The top of a line of height; the page breaks first when it would not fit.
    double NextLine(double height)
    {
        if (m_y + height > m_bottom && m_y > m_pageTop) {
            m_printer.newPage();
            ++m_nPage;
            m_y = m_pageTop;
        }
        const double top = m_y;
        m_y += height;
        return top;
    }

    QPrinter& m_printer;
    QPainter& m_painter;
    QFont m_font;
    double m_scale;
    double m_left = 0;
    double m_width = 0;
    double m_bottom = 0;
    double m_pageTop = 0;
    double m_y = 0;
    int m_nPage = 0;
};

} // namespace

bool CMessagePrinter::Print(QWidget* parent, const CString& docName, const QFont& font,
                            const Message& message)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ToQString(docName));
    if (!GetPrompt().ChoosePrinter(parent, printer))
        return false;
    if (!PrintTo(printer, font, message)) {
        GetPrompt().MessageBox(parent, LoadString(IDS_NO_PRINTER), "", MB_OK);
        return false;
    }
    return true;
}

bool CMessagePrinter::PrintTo(QPrinter& printer, const QFont& font, const Message& message)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The window's font face at a size made for paper.
    QFont paperFont = font;
    paperFont.setPointSize(10);
    // No ligatures, so that text taken from the printout (a PDF) reads as typed.
    paperFont.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(paperFont);

    CColumnWriter column(printer, painter, paperFont);
    column.MoveDownTo(kFromTop);
    column.Write(LoadString(IDS_FROM) + " : " + message.from);
    column.MoveDownTo(kToTop);
    column.Write(LoadString(IDS_TO) + " : " + message.to);
    column.MoveDownTo(kTitleTop);
    column.Write(LoadString(IDS_MAILBOX_TITLE) + " : " + message.title);
    column.MoveDownTo(kBodyTop);
    column.Write(message.body);
    return painter.end();
}
