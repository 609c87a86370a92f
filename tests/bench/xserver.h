#pragma once
// Shared by the benchmarks that start programs on a private X server.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

[[noreturn]] inline void Fail(const std::string &what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::exit(1);
}

// What a bench that runs the program side by side with a bare Qt window is
// given: DIPSWITCH BARE [PAIRS], nine pairs unless told.
struct PairedPrograms
{
    const char *ours;
    const char *bare;
    int pairs;
};
inline PairedPrograms PairedArguments(int argc, char *argv[])
{
    if (argc < 3)
        Fail(std::string("usage: ") + program_invocation_short_name + " DIPSWITCH BARE [PAIRS]");
    return {argv[1], argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 9};
}

// Starts a program with no arguments, its toolkit's chatter on stderr
// dropped so that it does not drown the table; returns its pid.
inline pid_t StartQuietly(const char *program)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (FILE *quiet = std::freopen("/dev/null", "w", stderr); !quiet)
            _exit(126);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// Starts Xvfb on a free display; returns its pid and sets `display`.
inline pid_t StartXvfb(std::string &display)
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

// A private X server for the programs measured, and our connection to it
// that sees each top-level window being mapped. The programs started find it
// in DISPLAY, and no Wayland or other platform is chosen for them.
struct PrivateX
{
    pid_t xvfb = 0;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
};

inline PrivateX StartPrivateX()
{
    PrivateX x;
    std::string display;
    x.xvfb = StartXvfb(display);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    int screenNumber = 0;
    x.connection = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(x.connection))
        Fail("cannot connect to " + display);
    x.root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.connection, x.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.connection);
    return x;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
