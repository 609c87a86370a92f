// Start-up against a bare Qt Widgets program: both are started in turn on one
// private X server, and each run is timed from exec until the X server maps
// its top-level window; peak resident memory is read at that moment. Runs in
// the environments users start it in: a bare X server; with a session bus and
// the accessibility bus (every desktop has them); and with them on a GNOME
// desktop (Qt then loads GTK's platform theme, as on Cinnamon, MATE, XFCE and
// LXDE) and on a KDE one.
//   bench_startup DIPSWITCH BARE [PAIRS]
#include "xserver.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample
{
    double millis = 0;
    long peakKiB = 0;
    double cpuMillis = 0;
};

// Starts a private session bus and the accessibility bus on it, as a desktop
// session has them; returns the bus address. The processes end with the bench.
std::string StartSessionBus(std::vector<pid_t> &children)
{
    int fds[2];
    if (pipe(fds) != 0)
        Fail("pipe");
    const pid_t bus = fork();
    if (bus == 0) {
        close(fds[0]);
        const std::string option = "--print-address=" + std::to_string(fds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", option.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string address;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(fds[0]);
    if (address.empty())
        Fail("dbus-daemon gave no address");
    children.push_back(bus);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    const pid_t launcher = fork();
    if (launcher == 0) {
        if (FILE *quiet = std::freopen("/dev/null", "w", stderr); !quiet)
            _exit(126);
        execl("/usr/libexec/at-spi-bus-launcher", "at-spi-bus-launcher", "--launch-immediately",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    children.push_back(launcher);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (std::system("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                        "org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true") == 0)
            return address;
        usleep(100000); // the bus says nothing when it is ready
    }
    Fail("the accessibility bus did not come up");
}

long PeakKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

double CpuMillis(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Fields after the command: state is field 3; utime and stime are 14 and 15.
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < text.size()) {
        const auto end = text.find(' ', at);
        fields.push_back(text.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (fields.size() < 13)
        return 0;
    const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Sample RunOnce(xcb_connection_t *connection, xcb_window_t root, const char *program)
{
    const auto start = Clock::now();
    const pid_t pid = StartQuietly(program);
    std::optional<Sample> sample;
    while (!sample) {
        xcb_generic_event_t *event = xcb_wait_for_event(connection);
        if (!event)
            Fail("lost the X server");
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (map->event == root && !map->override_redirect) {
                Sample s;
                s.millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                s.peakKiB = PeakKiB(pid);
                s.cpuMillis = CpuMillis(pid);
                sample = s;
            }
        }
        std::free(event);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // Let the unmap and destroy events of this run pass before the next.
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        std::free(event);
    return *sample;
}

template <class Get>
double Median(const std::vector<Sample> &samples, Get get)
{
    std::vector<double> values;
    for (const Sample &sample : samples)
        values.push_back(get(sample));
    return ::Median(values);
}

struct Environment
{
    const char *name;
    bool sessionBus;
    const char *desktop; // XDG_CURRENT_DESKTOP, or none
};

void Report(const Environment &environment, const std::vector<Sample> &ours, const std::vector<Sample> &bare)
{
    const auto time = [](const Sample &s) { return s.millis; };
    const auto peak = [](const Sample &s) { return double(s.peakKiB); };
    const auto cpu = [](const Sample &s) { return s.cpuMillis; };
    // The spread: the ratio of each pair, lowest and highest.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i].millis / bare[i].millis);
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-34s %9.1f %9.1f %6.2f (%.2f-%.2f) %8.1f %8.1f %8.1f %8.1f %6.2f\n", environment.name,
                Median(ours, time), Median(bare, time), Median(ours, time) / Median(bare, time), ratios.front(),
                ratios.back(), Median(ours, cpu), Median(bare, cpu), Median(ours, peak) / 1024,
                Median(bare, peak) / 1024, Median(ours, peak) / Median(bare, peak));
}

} // namespace

int main(int argc, char *argv[])
{
    const PairedPrograms programs = PairedArguments(argc, argv);

    const PrivateX server = StartPrivateX();
    unsetenv("QT_QPA_PLATFORMTHEME");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_CURRENT_DESKTOP");
    xcb_connection_t *connection = server.connection;
    const xcb_window_t root = server.root;

    std::vector<pid_t> children;
    const std::string bus = StartSessionBus(children);
    const Environment environments[] = {
        {"(a) bare X server", false, nullptr},
        {"(b) session and accessibility bus", true, nullptr},
        {"(c) (b) on GNOME (GTK theme)", true, "GNOME"},
        {"(d) (b) on KDE", true, "KDE"},
    };
    std::printf("start-up, medians of %d alternating pairs on one Xvfb: dipswitch against a bare Qt window\n", programs.pairs);
    std::printf("%-34s %9s %9s %18s %8s %8s %8s %8s %6s\n", "", "ours ms", "bare ms", "ratio (spread)",
                "ours cpu", "bare cpu", "ours MB", "bare MB", "memory");
    for (const Environment &environment : environments) {
        if (environment.sessionBus)
            setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (environment.desktop)
            setenv("XDG_CURRENT_DESKTOP", environment.desktop, 1);
        else
            unsetenv("XDG_CURRENT_DESKTOP");
        // One run of each first, unmeasured, so both start from warm file caches.
        RunOnce(connection, root, programs.ours);
        RunOnce(connection, root, programs.bare);
        std::vector<Sample> ours;
        std::vector<Sample> bare;
        for (int i = 0; i < programs.pairs; ++i) {
            ours.push_back(RunOnce(connection, root, programs.ours));
            bare.push_back(RunOnce(connection, root, programs.bare));
        }
        Report(environment, ours, bare);
    }
    xcb_disconnect(connection);
    for (const pid_t child : children) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    kill(server.xvfb, SIGTERM);
    waitpid(server.xvfb, nullptr, 0);
    return 0;
}
