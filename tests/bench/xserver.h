#pragma once
// Shared by the benchmarks that start programs on a private X server.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/types.h>
#include <unistd.h>

[[noreturn]] inline void Fail(const std::string &what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::exit(1);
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
