#pragma once

#include <QIcon>

// The four 16 x 16 status pictures of the buddy pages, drawn once: 0 absent
// or hidden (a hollow grey ring), 1 present (a green disc with a tick),
// 2 auto reply (an amber disc with a return arrow), 3 refusing messages (a red
// disc with a bar).
class CBuddyStatusIcons
{
public:
    static constexpr int kCount = 4;
    // The picture of a status; index outside 0-3 gives the absent one.
    static const QIcon& Get(int image);
    static QPixmap Draw(int image);
};
