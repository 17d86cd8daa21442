#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The text pdftotext reads from a PDF file, pages ended by form feeds; empty
// when it could not be read.
inline QString PdfText(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The number of pages in pdftotext's text.
inline int PdfPages(const QString& text)
{
    return static_cast<int>(text.count(QLatin1Char('\f')));
}
