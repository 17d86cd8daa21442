#pragma once

#include "platform/base/String.h"

#include <ctime>

// A point in time with local-time accessors and strftime formatting.
class CTime
{
public:
    CTime() = default;
    explicit CTime(std::time_t time) : m_time(time) {}

    static CTime GetCurrentTime() { return CTime(std::time(nullptr)); }

    std::time_t GetTime() const { return m_time; }
    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetDay() const { return Local().tm_mday; }
    int GetHour() const { return Local().tm_hour; }
    int GetMinute() const { return Local().tm_min; }
    int GetSecond() const { return Local().tm_sec; }
    // 1 = Sunday to 7 = Saturday.
    int GetDayOfWeek() const { return Local().tm_wday + 1; }

    // Local time through strftime; the day and month names are the C locale's English ones.
    CString Format(const char* format) const;

private:
    std::tm Local() const;

    std::time_t m_time = 0;
};
