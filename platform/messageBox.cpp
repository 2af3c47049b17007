// The message box off Windows: SDL's, or a prompt on the terminal where no display can be
// opened.
//
// Without a display named in the environment the prompt is used at once: SDL would otherwise
// fork a process to try the X11 box, and fall back to an external dialog program that may
// report success without showing anything. Where a display is named but cannot be opened, SDL
// fails and the prompt follows.
//
// Closing from another thread. SDL shows its box in a child process of ours and waits for it;
// closeMessageBox ends that child (the only children this process has while the box is up),
// which makes SDL's call return, and wakes a prompt through a pipe it waits on beside the
// terminal. It keeps ending children until the box call has returned, so a box whose child is
// forked just after the request is closed too; once a close has been asked for, no box or
// prompt is shown any more.
#include "platform/messageBox.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/utf16.h"

namespace ym {

namespace {

const int idOk = 1; // what the box returns for its OK button

std::atomic<bool> closeRequested{false};
std::atomic<bool> boxShowing{false};
int wakePipe[2] = {-1, -1}; // written once by closeMessageBox; the prompt polls its read end
std::once_flag wakePipeMade;

void makeWakePipe()
{
    std::call_once(wakePipeMade, [] {
        if (pipe(wakePipe) == 0) {
            fcntl(wakePipe[0], F_SETFD, FD_CLOEXEC);
            fcntl(wakePipe[1], F_SETFD, FD_CLOEXEC);
        } else {
            wakePipe[0] = wakePipe[1] = -1;
        }
    });
}

// Waits for Enter or the end of input on the terminal, or for closeMessageBox.
void promptOnTerminal(const std::string& title, const std::string& text)
{
    std::printf("%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stdout);
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    for (;;) {
        if (poll(waits, wakePipe[0] >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents)
            return;
        if (!waits[0].revents)
            continue;
        char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            return;
    }
}

bool displayNamed()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// Ends every child process of this one: the process SDL shows its box in.
void endChildProcesses()
{
    DIR* processes = opendir("/proc");
    if (!processes)
        return;
    const pid_t self = getpid();
    while (dirent* entry = readdir(processes)) {
        char* end;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (*end || pid <= 0)
            continue;
        std::string path = std::string("/proc/") + entry->d_name + "/stat";
        FILE* stat = std::fopen(path.c_str(), "r");
        if (!stat)
            continue;
        // pid (name) state ppid ...: the name may hold spaces and parentheses, so the fields
        // are read after its last ')'.
        char line[512];
        size_t length = std::fread(line, 1, sizeof line - 1, stat);
        std::fclose(stat);
        line[length] = 0;
        const char* close = std::strrchr(line, ')');
        long parent = 0;
        if (close && std::sscanf(close + 1, " %*c %ld", &parent) == 1 && parent == self)
            kill(pid_t(pid), SIGKILL);
    }
    closedir(processes);
}

} // namespace

int showMessageBox(const char16_t* title, const char16_t* text, unsigned flags)
{
    (void)flags; // only MB_OK is used: one OK button
    makeWakePipe();
    boxShowing = true;
    if (!closeRequested) {
        std::string title8 = utf16ToUtf8(title);
        std::string text8 = utf16ToUtf8(text);
        if ((!displayNamed()
             || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title8.c_str(), text8.c_str(), nullptr) != 0)
            && !closeRequested)
            promptOnTerminal(title8, text8);
    }
    boxShowing = false;
    return idOk;
}

void closeMessageBox()
{
    makeWakePipe();
    if (closeRequested.exchange(true))
        return;
    if (wakePipe[1] >= 0) {
        char wake = 1;
        (void)!write(wakePipe[1], &wake, 1);
    }
    while (boxShowing) {
        endChildProcesses();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace ym
