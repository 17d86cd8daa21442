#pragma once

// What the chat-room window tests share, with and without a send window: the
// texts of a list and of the message boxes asked, a session as the engine
// lists it, and typing and clicking in a window by control id.
#include "chatcore/SessionInfo.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline std::vector<CString> Texts(const QListWidget* list)
{
    std::vector<CString> texts;
    for (int row = 0; row < list->count(); ++row)
        texts.push_back(FromQString(list->item(row)->text()));
    return texts;
}

inline std::vector<CString> BoxTexts(const CScriptedPrompt& prompt)
{
    std::vector<CString> texts;
    for (const auto& question : prompt.Questions())
        if (question.kind == CScriptedPrompt::Kind::Box)
            texts.push_back(question.text);
    return texts;
}

inline CSessionInfo Session(const CString& name, DWORD current, DWORD maximum, std::uint8_t id)
{
    CSessionInfo session;
    session.m_strName = name;
    session.m_dwCurrentPlayers = current;
    session.m_dwMaxPlayers = maximum;
    session.m_guidInstance.bytes[0] = id;
    return session;
}

inline void Type(QWidget* dialog, int id, const QString& text)
{
    auto* field = GetDlgItemAs<QLineEdit>(dialog, id);
    ASSERT_NE(field, nullptr) << id;
    field->clear();
    QTest::keyClicks(field, text);
}

inline void Click(QWidget* window, int id)
{
    auto* button = GetDlgItemAs<QAbstractButton>(window, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}
