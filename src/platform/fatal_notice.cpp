#include "platform/fatal_notice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Called by absolute path so that PATH cannot substitute another program.
const char* const kNoticeTool = "/usr/bin/xmessage";
}

bool FatalNoticeWanted(const char* ci, const char* noDialog, const char* display) {
    if (ci && *ci) return false;
    if (noDialog && *noDialog) return false;
    return display && *display;
}

void ShowFatalNotice(const char* message) {
    if (!FatalNoticeWanted(std::getenv("CI"), std::getenv("ZORVATH_NO_DIALOG"), std::getenv("DISPLAY")))
        return;
    if (::access(kNoticeTool, X_OK) != 0) return;

    // The message goes through a pipe ("-file -") rather than the command
    // line, so a message that starts with '-' is never taken for an option.
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        ::dup2(fds[0], STDIN_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        char* const argv[] = {const_cast<char*>("xmessage"), const_cast<char*>("-center"),
                              const_cast<char*>("-title"),   const_cast<char*>("Error"),
                              const_cast<char*>("-buttons"), const_cast<char*>("OK"),
                              const_cast<char*>("-file"),    const_cast<char*>("-"),
                              nullptr};
        ::execv(kNoticeTool, argv);
        ::_exit(127);
    }
    ::close(fds[0]);
    // A notice tool that dies early must not kill us with SIGPIPE.
    void (*oldPipe)(int) = std::signal(SIGPIPE, SIG_IGN);
    size_t left = std::strlen(message);
    const char* p = message;
    while (left > 0) {
        ssize_t n = ::write(fds[1], p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fds[1]);
    std::signal(SIGPIPE, oldPipe);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}
