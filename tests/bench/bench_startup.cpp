// Start-up against a bare Qt Widgets program: both are started in turn on one
// private X server, and each run is timed from exec until the X server maps
// its top-level window; peak resident memory is read at that moment.
//   bench_startup DIPSWITCH BARE [PAIRS]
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

[[noreturn]] void Fail(const std::string &what)
{
    std::fprintf(stderr, "bench_startup: %s\n", what.c_str());
    std::exit(1);
}

// Starts Xvfb on a free display; returns its pid and sets `display`.
pid_t StartXvfb(std::string &display)
{
    int fds[2];
    if (pipe(fds) != 0)
        Fail("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buffer[32] = {};
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof buffer - 1)) {
        const ssize_t n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
        if (n <= 0 || std::strchr(buffer, '\n'))
            break;
        got += n;
    }
    close(fds[0]);
    if (!std::strchr(buffer, '\n'))
        Fail("Xvfb did not report a display");
    display = ":" + std::string(buffer, std::strcspn(buffer, "\n"));
    return pid;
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
    const pid_t pid = fork();
    if (pid == 0) {
        // Toolkit chatter would drown the table.
        if (FILE *quiet = std::freopen("/dev/null", "w", stderr); !quiet)
            _exit(126);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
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
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        Fail("usage: bench_startup DIPSWITCH BARE [PAIRS]");
    const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;

    std::string display;
    const pid_t xvfb = StartXvfb(display);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection))
        Fail("cannot connect to " + display);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    // One run of each first, unmeasured, so both start from warm file caches.
    RunOnce(connection, root, argv[1]);
    RunOnce(connection, root, argv[2]);

    std::vector<Sample> ours;
    std::vector<Sample> bare;
    for (int i = 0; i < pairs; ++i) {
        ours.push_back(RunOnce(connection, root, argv[1]));
        bare.push_back(RunOnce(connection, root, argv[2]));
    }
    xcb_disconnect(connection);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);

    const auto time = [](const Sample &s) { return s.millis; };
    const auto peak = [](const Sample &s) { return double(s.peakKiB); };
    const auto cpu = [](const Sample &s) { return s.cpuMillis; };
    std::printf("start-up, medians of %d alternating pairs on one Xvfb\n", pairs);
    std::printf("%-28s %12s %12s %8s\n", "", "dipswitch", "bare Qt", "ratio");
    std::printf("%-28s %12.1f %12.1f %8.2f\n", "exec to window mapped (ms)", Median(ours, time), Median(bare, time),
                Median(ours, time) / Median(bare, time));
    std::printf("%-28s %12.0f %12.0f %8.2f\n", "peak resident memory (KiB)", Median(ours, peak), Median(bare, peak),
                Median(ours, peak) / Median(bare, peak));
    std::printf("%-28s %12.1f %12.1f %8.2f\n", "CPU time until mapped (ms)", Median(ours, cpu), Median(bare, cpu),
                Median(ours, cpu) / Median(bare, cpu));
    return 0;
}
