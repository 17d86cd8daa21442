#pragma once

// How the received-window tests drive the window, with a real send window
// or with fakes in its place: messages arrive (each fixture in its own way),
// buttons and switcher tabs are clicked, and the window is waited for until
// it has closed.
#include "MessageRecords.h"
#include "app/ReceiveMessageDlg.h"
#include "app/SwitcherButton.h"
#include "app/SwitcherWnd.h"
#include "platform/ui/ControlId.h"
#include "tests/support/Eventually.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <vector>

class ReceiveWindowDriver
{
protected:
    virtual ~ReceiveWindowDriver() = default;

    // A message reaches the receiving, which shows it in m_dlg.
    virtual void Arrive(const Message& m) = 0;

    void ArriveTitles(std::initializer_list<const char*> titles)
    {
        for (const char* title : titles)
            Arrive({.title = title, .text = CString("Body of ") + title});
    }

    void Click(int id)
    {
        QWidget* button = GetDlgItem(m_dlg, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void ClickTab(int index)
    {
        CSwitcherButton* tab = m_dlg->GetSwitcher()->GetButton(index);
        ASSERT_NE(tab, nullptr) << index;
        QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(10, 10));
    }

    std::vector<CString> TabLabels() const
    {
        std::vector<CString> labels;
        for (int i = 0; i < m_dlg->GetSwitcher()->GetButtonCount(); ++i)
            labels.push_back(m_dlg->GetSwitcher()->GetButton(i)->GetText());
        return labels;
    }

    bool WaitClosed()
    {
        return Eventually(
            [this] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return m_dlg.isNull();
            },
            std::chrono::seconds(10));
    }

    QPointer<CReceiveMessageDlg> m_dlg;
};
