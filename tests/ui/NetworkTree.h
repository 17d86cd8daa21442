#pragma once

// What the network-window tests share, beside a send window or with fakes in
// its place: copies of the name service for the windows to browse, and the
// workgroups and computers their tree shows and toggling one.
#include "platform/mailslot/NameServiceConfig.h"
#include "platform/ui/QtString.h"
#include "tests/support/Eventually.h"

#include <QGuiApplication>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

// A copy of the name service on address, not broadcasting: it asks the other
// copies of the test, peers, directly.
inline CNameServiceConfig BrowsedPeer(const char* address, const char* name, const char* workgroup,
                                      std::vector<CString> peers)
{
    CNameServiceConfig config;
    config.bindAddress = address;
    config.computerName = name;
    config.workgroup = workgroup;
    config.broadcast = false;
    config.peers = std::move(peers);
    return config;
}

// Every name a network window asked for has reached it: the wait cursor
// of each ask is gone.
inline bool Answered()
{
    return Eventually([] { return QGuiApplication::overrideCursor() == nullptr; }, std::chrono::seconds(10));
}

inline QTreeWidgetItem* Find(QTreeWidget& tree, const QString& text)
{
    const auto found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

inline std::vector<CString> Roots(const QTreeWidget& tree)
{
    std::vector<CString> names;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        names.push_back(FromQString(tree.topLevelItem(i)->text(0)));
    return names;
}

// Toggles an item as the Space key on the selected item does.
inline void Toggle(QTreeWidget& tree, QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    tree.setCurrentItem(item);
    QTest::keyClick(&tree, Qt::Key_Space);
}
