#pragma once

// What the skin tests share, with and without a send window: the default
// skin's description, a copy of it with a key left out, writing a file whole,
// and the message boxes shown while a recorder lives.
#include "platform/base/MessageBox.h"
#include "platform/base/String.h"
#include "platform/ui/QtString.h"

#include <QByteArray>
#include <QFile>

#include <vector>

inline const CString kDefaultDescription = TW_DEFAULT_SKIN_DIR "/Skin/Default.skn";

// The default skin's description with one line left out, CR LF as written.
inline QByteArray DescriptionWithout(const QByteArray& tag)
{
    QFile file(ToQString(kDefaultDescription));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    QByteArray text;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0) == tag) {
            ++i; // and its value
            continue;
        }
        text += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    }
    return text;
}

inline bool WriteFile(const CString& path, const QByteArray& text)
{
    QFile file(ToQString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Records every message box while it lives.
class BoxRecorder
{
public:
    BoxRecorder()
        : m_previous(SetMessageBoxHandler([this](const CString& text, UINT) {
              m_boxes.push_back(text);
              return IDOK;
          }))
    {
    }
    ~BoxRecorder() { SetMessageBoxHandler(m_previous); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;
    const std::vector<CString>& Boxes() const { return m_boxes; }

private:
    std::vector<CString> m_boxes;
    MessageBoxHandler m_previous;
};
