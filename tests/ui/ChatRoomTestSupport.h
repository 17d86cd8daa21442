#pragma once

// What the chat-room window tests share, with and without a send window: the
// texts of a list and of the message boxes asked, a session as the engine
// lists it, a room list filled as its engine fills it, and typing and
// clicking in a window by control id.
#include "chat/RoomDlg.h"
#include "chatcore/ChatMessages.h"
#include "chatcore/SessionInfo.h"
#include "platform/base/MessageTarget.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/Eventually.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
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

// What a room list's engine reports: two rooms, the players of the first
// (selected), and a late player of the second.
inline void FillRoomList(CRoomDlg* room)
{
    room->PostUserMessage(
        MakeUserMessage(WM_ROOM_SESSION_LIST, std::vector<CSessionInfo>{Session("Lunch", 2, 10, 1),
                                                                        Session("Night owls", 1, 4, 2)}));
    ASSERT_TRUE(
        Eventually([&] { return room->GetRoomList()->topLevelItemCount() == 2; }, std::chrono::seconds(10)));
    for (const char* name : {"Bo", "Ann"})
        room->PostUserMessage(MakeUserMessage(WM_ROOM_PLAYER_NAME, CString(name), 0));
    room->PostUserMessage(MakeUserMessage(WM_ROOM_PLAYER_NAME, CString("Owl"), 1));
    room->PostUserMessage(MakeUserMessage(WM_ROOM_PLAYER_NAME, CString("Ann"), 0));
    ASSERT_TRUE(Eventually([&] { return room->GetPlayerList()->count() == 2; }, std::chrono::seconds(10)));
    QCoreApplication::processEvents();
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
