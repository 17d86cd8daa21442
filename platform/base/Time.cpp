#include "platform/base/Time.h"

#include <clocale>
#include <locale.h>

std::tm CTime::Local() const
{
    std::tm out{};
    localtime_r(&m_time, &out);
    return out;
}

CString CTime::Format(const char* format) const
{
    // Stored dates ("Tue,08 Dec 09:12:05") must not change with the user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const std::tm local = Local();
    char buffer[256];
    const std::size_t n = strftime_l(buffer, sizeof buffer, format, &local, cLocale);
    return CString(buffer, n);
}
