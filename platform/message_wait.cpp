// message_wait.cpp - the wait as a timerfd watched by the event loop: the
// loop sleeps in its poll until the timer or any other event wakes it.
#include "platform/message_wait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cassert>
#include <cstdint>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// steady_clock counts CLOCK_MONOTONIC on Linux, which the timer is set in.
static_assert(Clock::is_steady);

// One timer for the process, a child of the Qt application so that it goes
// before the application does.
class DeadlineTimer final : public QObject {
public:
    DeadlineTimer()
        : QObject(QCoreApplication::instance()),
          FFd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
          FNotifier(FFd, QSocketNotifier::Read)
    {
        FNotifier.setEnabled(FFd >= 0);
        connect(&FNotifier, &QSocketNotifier::activated, this, [this] {
            uint64_t expirations = 0;
            (void)!read(FFd, &expirations, sizeof expirations);
            FExpired = true;
        });
    }
    ~DeadlineTimer() override
    {
        FNotifier.setEnabled(false);
        if (FFd >= 0)
            close(FFd);
    }

    bool Usable() const { return FFd >= 0; }
    bool Expired() const { return FExpired; }

    void Arm(Clock::time_point deadline)
    {
        const auto since
            = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
        itimerspec due{};
        due.it_value.tv_sec = static_cast<time_t>(since.count() / 1'000'000'000);
        due.it_value.tv_nsec = static_cast<long>(since.count() % 1'000'000'000);
        FExpired = false;
        // A deadline already past fires at once.
        if (timerfd_settime(FFd, TFD_TIMER_ABSTIME, &due, nullptr) != 0)
            FExpired = true;
    }
    void Disarm()
    {
        const itimerspec off{};
        timerfd_settime(FFd, 0, &off, nullptr);
    }

private:
    int FFd;
    QSocketNotifier FNotifier;
    bool FExpired = false;
};

QPointer<DeadlineTimer> gTimer;
bool gWaiting = false;

}  // namespace

void ProcessMessagesUntil(Clock::time_point deadline, bool (*stop)())
{
    assert(stop && !gWaiting);
    if (Clock::now() >= deadline || stop())
        return;
    if (!gTimer)
        gTimer = new DeadlineTimer;
    if (!gTimer->Usable())
        return;  // no timer to be had: do not wait rather than spin
    gWaiting = true;
    gTimer->Arm(deadline);
    while (!gTimer->Expired() && !stop())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    gTimer->Disarm();
    gWaiting = false;
}
