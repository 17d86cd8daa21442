#pragma once

// The one timed wait of the tests: asks a condition again and again until it
// holds or the time is up, so that a test waits exactly as long as the thing
// it waits for takes, on a fast machine and on a loaded one.
//
// A test that runs a Qt application object gets its events run between two
// asks (the condition often depends on a timer or a posted message of the
// thread that waits); elsewhere the waiting thread just sleeps a little.
// Whether Qt is there is decided by the test's own include paths: a test
// that does not link Qt cannot have an application object.

#include <chrono>
#include <functional>
#include <thread>

#if __has_include(<QCoreApplication>)
#include <QCoreApplication>
#define TW_EVENTUALLY_PUMPS_QT 1
#endif

// Internal linkage: a test built with Qt and a library built without it each
// keep their own copy instead of one silently replacing the other.
namespace {

// True as soon as predicate() is; false when it still is not once timeout has
// passed. The predicate is asked at least once.
inline bool Eventually(const std::function<bool()>& predicate,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
#ifdef TW_EVENTUALLY_PUMPS_QT
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace
