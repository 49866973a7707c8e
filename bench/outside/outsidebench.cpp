// Quillmere measured from outside, as a user feels it, next to other editors
// in the same run.
//
// A private X server (Xvfb, 1280 x 1024) with a window manager (openbox) runs
// the real executables. Keys go in through XTest. A repaint is seen through
// the X DAMAGE extension on the root window (all drawing of every program),
// compared pixel by pixel with what the screen showed before, so a blinking
// caret is not taken for work. Whether the window answers is seen through
// _NET_WM_PING, the window manager's "are you alive" message, sent every few
// milliseconds while a step runs: the longest wait for an answer is the longest
// time the window was blocked. Memory is read from /proc (VmRSS, VmHWM).
//
//   outside_bench                       Quillmere, FeatherPad and KWrite (those installed)
//   --runs N                            runs of each program on an ordinary page (default 3;
//                                       one on single-line pages of 5 MB and more)
//   --pages 20,line0.5,line5,line50     pages: MB of ordinary lines, or "line" MB of one line
//   --programs quillmere,featherpad,kwrite
//   --timeout S                         longest wait for one step (default 60 s)
//   --spelling on|off                   Quillmere's spelling check as it types (default off, as
//                                       the other two have none on as they are set up afresh)
//   --open-by dialog|argument           how a page is opened (default: on the command line once
//                                       `quillmere --help` mentions FILE, else through the dialog)
//   --smoke                             one quick run on a 1 MB page, Quillmere only
//   --trace                             the events on stderr, and with a failed step a picture
//                                       of the screen in /tmp/outside-bench-shots
//
// It measures; it never fails a build. It exits non-zero only when it could
// not run at all (no X server, no program), or with --smoke when a step failed.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

double msBetween(TimePoint from, TimePoint to) { return std::chrono::duration<double, std::milli>(to - from).count(); }

bool g_trace = false;
TimePoint g_start = Clock::now();

void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char *format, ...)
{
    if (!g_trace)
        return;
    std::fprintf(stderr, "[%9.1f] ", msBetween(g_start, Clock::now()));
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void sleepMs(int ms) { ::usleep(useconds_t(ms) * 1000); }

// ---------------------------------------------------------------- processes

// Every process this program starts leads a process group of its own, and
// this program is a subreaper, so helpers that detach still end up as its
// children: at the end, and on Ctrl+C, all of them go, and nothing else.
pid_t g_groups[64];
int g_groupCount = 0;

void killStartedGroups()
{
    for (int i = 0; i < g_groupCount; ++i)
        if (g_groups[i] > 0)
            ::kill(-g_groups[i], SIGKILL);
}

// A fixed table, so the signal handler can walk it; slots of ended groups are used again.
void rememberGroup(pid_t pid)
{
    for (int i = 0; i < g_groupCount; ++i)
        if (g_groups[i] <= 0) {
            g_groups[i] = pid;
            return;
        }
    if (g_groupCount < int(std::size(g_groups)))
        g_groups[g_groupCount++] = pid;
}

void forgetGroup(pid_t pid)
{
    for (int i = 0; i < g_groupCount; ++i)
        if (g_groups[i] == pid)
            g_groups[i] = -1;
}

// Children of this process that were not started by it directly: helpers
// that detached from their parent and were handed to this subreaper.
std::vector<pid_t> ownChildren()
{
    std::vector<pid_t> result;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return result;
    const pid_t self = ::getpid();
    while (dirent *entry = ::readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == self)
            result.push_back(pid);
    }
    ::closedir(proc);
    return result;
}

void reapChildren(const std::set<pid_t> &keep)
{
    for (const pid_t pid : ownChildren()) {
        if (keep.count(pid))
            continue;
        trace("ending left-over process %d", int(pid));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // Zombies of processes already ended.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) { }
}

char g_workDir[256] = {}; // removed on Ctrl+C as well

void onSignal(int)
{
    // Only what is safe in a signal handler: kill, fork, exec.
    killStartedGroups();
    if (g_workDir[0] && ::fork() == 0) {
        ::execl("/bin/rm", "rm", "-rf", g_workDir, static_cast<char *>(nullptr));
        ::_exit(1);
    }
    ::_exit(130);
}

// Starts argv with the environment changed by `env` ("NAME=value" replaces
// NAME), output to `log`, input from /dev/null, in a process group of its own.
pid_t spawnProcess(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &log)
{
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string &extra) {
            return extra.substr(0, extra.find('=') + 1) == name;
        });
        if (!replaced)
            envStrings.push_back(entry);
    }
    for (const std::string &extra : env)
        if (extra.back() != '=') // "NAME=" alone removes NAME
            envStrings.push_back(extra);
    std::vector<char *> envp;
    for (std::string &entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pid > 0)
        rememberGroup(pid);
    trace("started %s as %d", argv[0].c_str(), int(pid));
    return pid;
}

// Ends a started process and its group: TERM, then KILL after graceMs.
void stopProcess(pid_t pid, int graceMs)
{
    if (pid <= 0)
        return;
    ::kill(-pid, graceMs > 0 ? SIGTERM : SIGKILL);
    const TimePoint deadline = Clock::now() + std::chrono::milliseconds(graceMs);
    while (graceMs > 0 && Clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            ::kill(-pid, SIGKILL); // what is left of its group
            forgetGroup(pid);
            return;
        }
        sleepMs(10);
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    forgetGroup(pid);
}

bool alive(pid_t pid) { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }

// VmRSS and VmHWM of a process in MB, -1 when unknown.
struct Memory
{
    double rss = -1;
    double peak = -1;
};

Memory memoryOf(pid_t pid)
{
    Memory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            memory.rss = std::atof(line.c_str() + 6) / 1024.0;
        else if (line.rfind("VmHWM:", 0) == 0)
            memory.peak = std::atof(line.c_str() + 6) / 1024.0;
    }
    return memory;
}

std::string readCommand(const std::vector<std::string> &argv, int timeoutMs)
{
    const fs::path out = fs::temp_directory_path() / ("outside-bench-" + std::to_string(::getpid()) + ".out");
    const pid_t pid = spawnProcess(argv, {"QT_QPA_PLATFORM=offscreen"}, out.string());
    const TimePoint deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (alive(pid) && Clock::now() < deadline)
        sleepMs(10);
    stopProcess(pid, 0);
    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    fs::remove(out);
    return text.str();
}

// ---------------------------------------------------------------- the X server and its window manager

struct XServer
{
    pid_t xvfb = -1;
    pid_t windowManager = -1;
    std::string display;

    bool start(const fs::path &home, const fs::path &logs)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        // -displayfd picks a free display and writes its number when ready.
        const std::string fd = std::to_string(fds[1]);
        xvfb = spawnProcess({"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24"},
                            {}, (logs / "xvfb.log").string());
        ::close(fds[1]);
        char buffer[32] = {};
        pollfd p = {fds[0], POLLIN, 0};
        ssize_t got = 0;
        if (xvfb > 0 && ::poll(&p, 1, 10'000) > 0)
            got = ::read(fds[0], buffer, sizeof buffer - 1);
        ::close(fds[0]);
        if (got <= 0)
            return false;
        display = ":" + std::to_string(std::atoi(buffer));
        maximiseNormalWindows(home / "config" / "openbox");
        windowManager = spawnProcess(
            {"openbox", "--sm-disable"},
            {"DISPLAY=" + display, "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string()},
            (logs / "openbox.log").string());
        return windowManager > 0;
    }

    // Every program's main window is maximised, as Quillmere's is by itself,
    // so all of them paint the same area: the system's openbox set-up with
    // one rule added for normal windows (dialogs keep their size).
    static void maximiseNormalWindows(const fs::path &configDir)
    {
        std::ifstream in("/etc/xdg/openbox/rc.xml");
        std::stringstream text;
        text << in.rdbuf();
        std::string rc = text.str();
        const size_t at = rc.find("<applications>");
        if (at == std::string::npos)
            return;
        rc.insert(at + std::strlen("<applications>"),
                  "\n<application type=\"normal\"><maximized>true</maximized></application>\n");
        fs::create_directories(configDir);
        std::ofstream(configDir / "rc.xml") << rc;
    }

    void stop()
    {
        stopProcess(windowManager, 1000);
        stopProcess(xvfb, 2000);
        windowManager = xvfb = -1;
    }
};

// ---------------------------------------------------------------- watching the screen

struct Client
{
    Window window = 0;
    pid_t pid = 0;
    std::string type; // _NET_WM_WINDOW_TYPE without its prefix, "NORMAL" when unset
    std::string title;
    bool transient = false;
    bool viewable = false;
};

// What one timed step saw, in milliseconds from its input.
struct Watch
{
    TimePoint start;
    double firstDamage = -1;
    double busyUntil = -1;   // the later of the last repaint and the end of the last block
    double longestBlock = 0; // the longest wait for a ping's answer
    bool timedOut = false;
    bool ignored = false; // no repaint at all while the window kept answering
    bool interrupted = false;
    int damages = 0;
    int largestDamage = 0; // in pixels
};

constexpr int kQuietMs = 300; // idle means this long without a repaint: below the caret's half-second blink

// What a wait for idle waits for.
struct Until
{
    int quietMs = kQuietMs;
    int timeoutMs = 60'000;
    int needArea = 1;                // a repaint of at least this many pixels first (0: none needed)
    std::function<bool()> ready;     // must hold as well, once idle
    std::function<bool()> interrupt; // ends the wait early (the watch says `interrupted`)
    int ignoredMs = 0;               // no repaint at all this long while the window answers: `ignored`
};

int onXError(Display *, XErrorEvent *)
{
    // Windows come and go while they are looked at; such a request fails and is ignored.
    return 0;
}

int onXIoError(Display *)
{
    std::fprintf(stderr, "outside_bench: lost the X server\n");
    killStartedGroups();
    ::_exit(2);
}

class XProbe
{
public:
    bool connect(const std::string &display)
    {
        for (int i = 0; i < 100 && !m_display; ++i) {
            m_display = XOpenDisplay(display.c_str());
            if (!m_display)
                sleepMs(50);
        }
        if (!m_display)
            return false;
        XSetErrorHandler(onXError);
        XSetIOErrorHandler(onXIoError);
        m_root = DefaultRootWindow(m_display);
        int damageError = 0;
        int major = 0, minor = 0, xtestEvent = 0, xtestError = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &damageError) ||
            !XTestQueryExtension(m_display, &xtestEvent, &xtestError, &major, &minor)) {
            std::fprintf(stderr, "outside_bench: the X server lacks DAMAGE or XTEST\n");
            return false;
        }
        // Raw rectangles: one event per drawing, each with its own area.
        m_damage = XDamageCreate(m_display, m_root, XDamageReportRawRectangles);
        // The answers to pings come to the root window: Qt sends them for
        // StructureNotify listeners, other toolkits for SubstructureNotify.
        XSelectInput(m_display, m_root, StructureNotifyMask | SubstructureNotifyMask);
        for (const char *name :
             {"WM_PROTOCOLS", "_NET_WM_PING", "_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_NAME",
              "UTF8_STRING", "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW"})
            m_atoms[name] = XInternAtom(m_display, name, False);
        // The pointer rests on the middle of the title bar of a maximised window,
        // where nothing highlights or shows a tool tip.
        XTestFakeMotionEvent(m_display, -1, 640, 8, CurrentTime);
        XSync(m_display, False);
        if (!initShadow()) {
            std::fprintf(stderr, "outside_bench: the screen is not 32 bits a pixel\n");
            return false;
        }
        return true;
    }

    ~XProbe()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool waitForWindowManager(int timeoutMs)
    {
        const TimePoint deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            if (!windowProperty32(m_root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW).empty())
                return true;
            sleepMs(20);
        }
        return false;
    }

    // ---- windows

    std::vector<Client> clients()
    {
        std::vector<Client> result;
        for (const unsigned long window : windowProperty32(m_root, atom("_NET_CLIENT_LIST"), XA_WINDOW)) {
            Client client;
            client.window = Window(window);
            const std::vector<unsigned long> pid = windowProperty32(client.window, atom("_NET_WM_PID"), XA_CARDINAL);
            client.pid = pid.empty() ? 0 : pid_t(pid[0]);
            const std::vector<unsigned long> type =
                windowProperty32(client.window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM);
            client.type = "NORMAL";
            if (!type.empty()) {
                if (char *name = XGetAtomName(m_display, Atom(type[0]))) {
                    client.type = name;
                    XFree(name);
                    const std::string prefix = "_NET_WM_WINDOW_TYPE_";
                    if (client.type.rfind(prefix, 0) == 0)
                        client.type = client.type.substr(prefix.size());
                }
            }
            Window transientFor = 0;
            client.transient = XGetTransientForHint(m_display, client.window, &transientFor) && transientFor != 0;
            client.title = windowTitle(client.window);
            XWindowAttributes attributes = {};
            if (XGetWindowAttributes(m_display, client.window, &attributes))
                client.viewable = attributes.map_state == IsViewable;
            result.push_back(client);
        }
        return result;
    }

    std::vector<Client> windowsOf(pid_t pid)
    {
        std::vector<Client> result;
        for (const Client &client : clients())
            if (client.pid == pid && client.viewable)
                result.push_back(client);
        return result;
    }

    // Mapped pop-ups (menus, completion lists) of the process: they bypass the
    // window manager, so they are children of the root, not clients.
    std::vector<Window> popupsOf(pid_t pid)
    {
        std::vector<Window> result;
        Window rootReturn = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, m_root, &rootReturn, &parent, &children, &count))
            return result;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes = {};
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || !attributes.override_redirect ||
                attributes.map_state != IsViewable)
                continue;
            const std::vector<unsigned long> owner = windowProperty32(children[i], atom("_NET_WM_PID"), XA_CARDINAL);
            if (!owner.empty() && pid_t(owner[0]) == pid)
                result.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return result;
    }

    // ---- input

    // "ctrl+End", "alt+f", "Return", "x": modifiers joined by "+", then one key by its X name.
    void key(const std::string &combo)
    {
        std::vector<KeyCode> modifiers;
        std::string rest = combo;
        for (;;) {
            const size_t plus = rest.find('+');
            if (plus == std::string::npos || plus == rest.size() - 1)
                break;
            const std::string name = rest.substr(0, plus);
            rest = rest.substr(plus + 1);
            const KeySym sym = name == "ctrl"    ? XK_Control_L
                               : name == "alt"   ? XK_Alt_L
                               : name == "shift" ? XK_Shift_L
                                                 : NoSymbol;
            modifiers.push_back(XKeysymToKeycode(m_display, sym));
        }
        KeySym sym = XStringToKeysym(rest.c_str());
        if (sym == NoSymbol && rest.size() == 1)
            sym = KeySym(static_cast<unsigned char>(rest[0]));
        press(sym, modifiers);
    }

    // Types printable ASCII text, with Shift where the keyboard map needs it.
    void type(const std::string &text)
    {
        for (const char c : text) {
            press(KeySym(static_cast<unsigned char>(c)), {});
            sleepMs(2);
        }
    }

    // The time the last key press went to the server.
    TimePoint lastPress() const { return m_lastPress; }

    // ---- the watched program

    // Checked now and then while waiting: true ends the wait (the program is gone).
    void setAbort(std::function<bool()> abort) { m_abort = std::move(abort); }

    void setPingTarget(Window window)
    {
        m_pingTarget = window;
        m_pingOutstanding = false;
        m_nextPing = Clock::now();
    }

    // Runs until the program has painted (a repaint of at least until.needArea
    // pixels) and then stayed idle: no repaint for quietMs and every ping
    // answered promptly meanwhile; until.ready must hold as well. The watch
    // counts from its start. True when idle was reached.
    bool waitIdle(Watch &watch, const Until &until)
    {
        m_watch = &watch;
        const TimePoint deadline = watch.start + std::chrono::milliseconds(until.timeoutMs);
        TimePoint calmSince = watch.start; // the last repaint or the end of the last block
        m_calmSince = &calmSince;
        bool done = false;
        TimePoint lastCheck; // the callbacks may ask the server about windows: not on every round
        TimePoint lastAbortCheck = watch.start;
        for (;;) {
            const TimePoint now = Clock::now();
            if (m_abort && msBetween(lastAbortCheck, now) >= 100) {
                lastAbortCheck = now;
                if (m_abort())
                    break;
            }
            servicePing(now);
            const bool answering = !m_pingTarget || !m_pingOutstanding || msBetween(m_pingSent, now) < kSlowAnswerMs;
            const bool check = msBetween(lastCheck, now) >= 20;
            if (check)
                lastCheck = now;
            if (check && until.interrupt && until.interrupt()) {
                watch.interrupted = true;
                break;
            }
            if (watch.largestDamage >= until.needArea && answering && msBetween(calmSince, now) >= until.quietMs &&
                (!until.ready || (check && until.ready()))) {
                done = true;
                break;
            }
            if (until.ignoredMs > 0 && watch.damages == 0 && answering &&
                msBetween(calmSince, now) >= until.ignoredMs) {
                watch.ignored = true;
                break;
            }
            if (now >= deadline) {
                watch.timedOut = true;
                break;
            }
            pump(std::min(5, std::max(1, int(msBetween(now, m_nextPing)))));
        }
        if (m_pingOutstanding)
            watch.longestBlock = std::max(watch.longestBlock, msBetween(m_pingSent, Clock::now()));
        m_watch = nullptr;
        m_calmSince = nullptr;
        return done;
    }

    // Waits (keeping the pings going) until `condition` holds; false after timeoutMs.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        const TimePoint deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            if (condition())
                return true;
            if (m_abort && m_abort())
                return false;
            servicePing(Clock::now());
            pump(10);
        }
        return condition();
    }

    // Reads and forgets what has queued up, so a timed step starts clean.
    void drain()
    {
        Watch *watch = m_watch;
        m_watch = nullptr;
        pump(0);
        m_watch = watch;
    }

    int screenArea() const { return m_width * m_height; }

    Window activeWindow()
    {
        const std::vector<unsigned long> active = windowProperty32(m_root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
        return active.empty() ? 0 : Window(active[0]);
    }

    bool viewable(Window window)
    {
        XWindowAttributes attributes = {};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

private:
    static constexpr double kSlowAnswerMs = 50;    // a ping answered later than this: the window was blocked
    static constexpr int kPingGapMs = 4;           // between an answer and the next ping
    static constexpr long kPingMagic = 0x51554c4c; // marks this program's pings

    Atom atom(const char *name) { return m_atoms[name]; }

    std::vector<unsigned long> windowProperty32(Window window, Atom property, Atom type)
    {
        std::vector<unsigned long> result;
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_display, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            const auto *values = reinterpret_cast<const unsigned long *>(data);
            result.assign(values, values + count);
        }
        if (data)
            XFree(data);
        return result;
    }

    std::string windowTitle(Window window)
    {
        std::string result;
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_display, window, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"),
                               &actualType, &format, &count, &after, &data) == Success &&
            data && format == 8)
            result.assign(reinterpret_cast<const char *>(data), count);
        if (data)
            XFree(data);
        return result;
    }

    void press(KeySym sym, std::vector<KeyCode> modifiers)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code == 0) {
            std::fprintf(stderr, "outside_bench: no key for keysym 0x%lx\n", sym);
            return;
        }
        // A symbol on the shifted level of its key needs Shift.
        if (XkbKeycodeToKeysym(m_display, code, 0, 0) != sym && XkbKeycodeToKeysym(m_display, code, 0, 1) == sym)
            modifiers.push_back(XKeysymToKeycode(m_display, XK_Shift_L));
        for (const KeyCode modifier : modifiers)
            XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XFlush(m_display);
        m_lastPress = Clock::now();
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
        XFlush(m_display);
    }

    void servicePing(TimePoint now)
    {
        if (!m_pingTarget || m_pingOutstanding || now < m_nextPing)
            return;
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_pingTarget;
        event.xclient.message_type = atom("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(atom("_NET_WM_PING"));
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = long(m_pingTarget);
        event.xclient.data.l[3] = ++m_pingSequence;
        event.xclient.data.l[4] = kPingMagic;
        XSendEvent(m_display, m_pingTarget, False, NoEventMask, &event);
        XFlush(m_display);
        m_pingSent = Clock::now();
        m_pingOutstanding = true;
    }

    // Reads what the server has sent, waiting up to waitMs for the first of it.
    void pump(int waitMs)
    {
        if (!XPending(m_display)) {
            pollfd p = {ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&p, 1, waitMs);
        }
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            const TimePoint now = Clock::now();
            if (event.type == m_damageEvent + XDamageNotify) {
                const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
                onDamage(now, damage.area);
            } else if (event.type == ClientMessage && event.xclient.message_type == atom("WM_PROTOCOLS") &&
                       Atom(event.xclient.data.l[0]) == atom("_NET_WM_PING") && event.xclient.data.l[4] == kPingMagic) {
                if (m_pingOutstanding && event.xclient.data.l[3] == m_pingSequence)
                    onPong(now);
            }
        }
        judgePending();
    }

    // The shadow: what the screen showed at the last look, so that a repaint
    // can be compared with what was there before it.
    bool initShadow()
    {
        XWindowAttributes attributes = {};
        XGetWindowAttributes(m_display, m_root, &attributes);
        m_width = attributes.width;
        m_height = attributes.height;
        m_shadow.assign(size_t(m_width) * size_t(m_height), 0);
        m_pending.push_back(
            {Clock::now(), {0, 0, static_cast<unsigned short>(m_width), static_cast<unsigned short>(m_height)}});
        judgePending();
        return m_pixelBytes == 4;
    }

    XRectangle clipped(XRectangle area) const
    {
        const int right = std::min(int(area.x) + int(area.width), m_width);
        const int bottom = std::min(int(area.y) + int(area.height), m_height);
        area.x = std::max<short>(area.x, 0);
        area.y = std::max<short>(area.y, 0);
        area.width = static_cast<unsigned short>(std::max(0, right - area.x));
        area.height = static_cast<unsigned short>(std::max(0, bottom - area.y));
        return area;
    }

    void onDamage(TimePoint now, XRectangle area)
    {
        area = clipped(area);
        if (area.width > 0 && area.height > 0)
            m_pending.push_back({now, area});
    }

    // The repaints read since the last look, judged once nothing more is
    // waiting: one read of the screen where they fell, each compared with the
    // shadow. A blinking caret repaints its spot (Scintilla: its whole line,
    // KWrite: a strip) every half second on its own; a repaint that changes
    // nothing, or only columns as narrow as a caret, is left out. Anything that
    // shows something new (a typed letter, a page) counts, at the time it came.
    void judgePending()
    {
        if (m_pending.empty())
            return;
        int left = m_width, top = m_height, right = 0, bottom = 0;
        for (const auto &[at, area] : m_pending) {
            left = std::min(left, int(area.x));
            top = std::min(top, int(area.y));
            right = std::max(right, area.x + area.width);
            bottom = std::max(bottom, area.y + area.height);
        }
        std::vector<std::pair<TimePoint, XRectangle>> pending;
        pending.swap(m_pending);
        XImage *image =
            XGetImage(m_display, m_root, left, top, unsigned(right - left), unsigned(bottom - top), AllPlanes, ZPixmap);
        if (!image)
            return;
        m_pixelBytes = image->bits_per_pixel / 8;
        auto row = [&](int x, int y) {
            return reinterpret_cast<const std::uint32_t *>(
                image->data + size_t(y - top) * size_t(image->bytes_per_line) + size_t(x - left) * 4);
        };
        auto shadowRow = [&](int x, int y) { return &m_shadow[size_t(y) * size_t(m_width) + size_t(x)]; };
        std::vector<std::pair<TimePoint, XRectangle>> counted;
        for (const auto &[at, area] : pending) {
            int first = m_width, last = -1;
            for (int y = area.y; y < area.y + area.height && m_pixelBytes == 4; ++y) {
                const std::uint32_t *now = row(area.x, y);
                const std::uint32_t *before = shadowRow(area.x, y);
                if (std::memcmp(now, before, size_t(area.width) * 4) == 0)
                    continue;
                int from = 0, to = area.width - 1;
                while (now[from] == before[from])
                    ++from;
                while (now[to] == before[to])
                    --to;
                first = std::min(first, area.x + from);
                last = std::max(last, area.x + to);
            }
            const int columns = last < first ? 0 : last - first + 1;
            const bool counts = columns > kCaretColumns;
            if (m_watch)
                trace("damage %dx%d+%d+%d, %d columns changed%s", area.width, area.height, area.x, area.y, columns,
                      counts ? "" : " (left out)");
            if (counts)
                counted.push_back({at, area});
        }
        for (int y = top; y < bottom && m_pixelBytes == 4; ++y)
            std::memcpy(shadowRow(left, y), row(left, y), size_t(right - left) * 4);
        XDestroyImage(image);
        for (const auto &[at, area] : counted)
            countDamage(at, int(area.width) * int(area.height));
    }

    void countDamage(TimePoint at, int area)
    {
        if (!m_watch || at < m_watch->start)
            return;
        m_watch->largestDamage = std::max(m_watch->largestDamage, area);
        const double ms = msBetween(m_watch->start, at);
        if (m_watch->firstDamage < 0)
            m_watch->firstDamage = ms;
        m_watch->busyUntil = std::max(m_watch->busyUntil, ms);
        ++m_watch->damages;
        if (m_calmSince)
            *m_calmSince = std::max(*m_calmSince, at);
    }

    void onPong(TimePoint now)
    {
        const double latency = msBetween(m_pingSent, now);
        m_pingOutstanding = false;
        m_nextPing = now + std::chrono::milliseconds(kPingGapMs);
        if (latency > kSlowAnswerMs)
            trace("ping answered after %.1f ms", latency);
        if (!m_watch)
            return;
        m_watch->longestBlock = std::max(m_watch->longestBlock, latency);
        if (latency > kSlowAnswerMs) {
            m_watch->busyUntil = std::max(m_watch->busyUntil, msBetween(m_watch->start, now));
            if (m_calmSince)
                *m_calmSince = now;
        }
    }

    Display *m_display = nullptr;
    Window m_root = 0;
    int m_damageEvent = 0;
    Damage m_damage = 0;
    std::map<std::string, Atom> m_atoms;
    TimePoint m_lastPress;

    Window m_pingTarget = 0;
    bool m_pingOutstanding = false;
    long m_pingSequence = 0;
    TimePoint m_pingSent;
    TimePoint m_nextPing;

    std::function<bool()> m_abort;
    Watch *m_watch = nullptr;
    TimePoint *m_calmSince = nullptr;
    static constexpr int kCaretColumns = 4;
    int m_width = 0;
    int m_height = 0;
    int m_pixelBytes = 0;
    std::vector<std::uint32_t> m_shadow;
    std::vector<std::pair<TimePoint, XRectangle>> m_pending; // repaints read, not yet judged
};

// ---------------------------------------------------------------- the steps

struct Options
{
    int runs = 3;
    std::vector<std::string> pages = {"20", "line0.5", "line5", "line50"};
    std::vector<std::string> programs = {"quillmere", "featherpad", "kwrite"};
    int timeoutMs = 60'000;
    std::string openBy; // "dialog", "argument", or empty: decided by `quillmere --help`
    bool smoke = false;
    // Quillmere's spelling check as it types; off by default, as the other
    // two editors check no spelling as they are set up afresh, and its
    // underlines come a moment after a scroll, as a repaint of their own.
    bool spelling = false;
    fs::path binDir;
    fs::path work;
    std::string display;
};

// One figure of one run: milliseconds (or MB) and the longest block during it.
struct Figure
{
    enum State { Missing, Measured, TimedOut, Ignored, Failed };
    State state = Missing;
    double value = -1;
    double block = -1;

    static Figure measured(double value, double block = -1) { return {Measured, value, block}; }
    static Figure failed() { return {Failed, -1, -1}; }
    bool ok() const { return state == Measured; }
};

using Figures = std::map<std::string, Figure>;

// How a program shows that a page it opens is there, and how it is answered
// when it asks on the way.
struct OpenSigns
{
    std::function<bool()> opened;     // besides the repaint and idle; empty: nothing more
    std::vector<const char *> answer; // the keys that go on past a question
};

// One program, started for one run, with a home of its own.
class Session
{
public:
    Session(XProbe &probe, const Options &options, const fs::path &home)
        : m_probe(probe)
        , m_options(options)
        , m_home(home)
    {
        fs::create_directories(home / "runtime");
        fs::permissions(home / "runtime", fs::perms::owner_all);
    }

    ~Session() { stop(); }

    // Starts the program and waits until its main window has painted and is
    // idle; `startup` gets the time from the start. With `page` (the program
    // was given a page to open), until that page is on the screen.
    bool start(const std::vector<std::string> &argv, Figure &startup, const OpenSigns *page = nullptr)
    {
        const TimePoint started = Clock::now();
        m_pid = spawnProcess(
            argv,
            {"DISPLAY=" + m_options.display, "QT_QPA_PLATFORM=xcb", "HOME=" + m_home.string(),
             "XDG_CONFIG_HOME=" + (m_home / "config").string(), "XDG_DATA_HOME=" + (m_home / "data").string(),
             "XDG_CACHE_HOME=" + (m_home / "cache").string(), "XDG_RUNTIME_DIR=" + (m_home / "runtime").string(),
             // No session bus: no single-instance hand-over, no services started on the side.
             "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (m_home / "no-bus").string(),
             "QT_SCALE_FACTOR=", "QT_SCREEN_SCALE_FACTORS=", "QT_AUTO_SCREEN_SCALE_FACTOR="},
            (m_home / "program.log").string());
        if (m_pid <= 0)
            return false;
        m_probe.setAbort([pid = m_pid] { return !alive(pid); });
        m_probe.setPingTarget(0);
        m_probe.drain();
        const bool mapped = m_probe.waitUntil(
            [&] {
                for (const Client &client : m_probe.windowsOf(m_pid))
                    if (client.type == "NORMAL" && !client.transient) {
                        m_main = client.window;
                        return true;
                    }
                return false;
            },
            m_options.timeoutMs);
        if (!mapped || !m_main) {
            startup = Figure{mapped ? Figure::Failed : Figure::TimedOut, double(m_options.timeoutMs), -1};
            return false;
        }
        trace("main window 0x%lx", m_main);
        m_probe.setPingTarget(m_main);
        Watch watch;
        watch.start = started;
        startup = page ? waitOpened(watch, *page, windows()) : finish(watch, m_probe.waitIdle(watch, until()));
        return startup.ok();
    }

    // A page being opened is on the screen and idle: a repaint of 40 % of the
    // screen or more (the text), the program's own sign when it has one, then
    // quiet. A question asked on the way (KWrite: "Opening Large File") is
    // answered; the time it stood waiting for the user is left out. `known`:
    // the windows that are not such a question.
    Figure waitOpened(Watch &watch, const OpenSigns &signs, std::set<Window> known)
    {
        double beforeQuestions = 0;
        double block = 0;
        for (int questions = 0;; ++questions) {
            Window question = 0;
            Until until = this->until();
            until.needArea = m_probe.screenArea() * 2 / 5;
            until.ready = signs.opened;
            until.interrupt = [&] {
                for (const Window window : windows())
                    if (!known.count(window))
                        question = window;
                return question != 0;
            };
            const bool idle = m_probe.waitIdle(watch, until);
            block = std::max(block, watch.longestBlock);
            trace("open: %s, until %.1f ms, longest block %.1f ms",
                  idle                ? "idle"
                  : watch.interrupted ? "a question"
                                      : "NOT IDLE",
                  watch.busyUntil, watch.longestBlock);
            if (!watch.interrupted || signs.answer.empty() || questions == 2) {
                Figure figure = finish(watch, idle);
                if (figure.ok())
                    figure = Figure::measured(beforeQuestions + figure.value, block);
                return figure;
            }
            beforeQuestions += msBetween(watch.start, Clock::now());
            known.insert(question);
            if (!settle())
                return Figure::failed();
            for (const char *combo : signs.answer)
                m_probe.key(combo);
            const TimePoint answered = m_probe.lastPress();
            watch = Watch();
            watch.start = answered;
        }
    }

    void stop()
    {
        m_probe.setPingTarget(0);
        m_probe.setAbort(nullptr);
        stopProcess(m_pid, 0);
        m_pid = -1;
        m_main = 0;
    }

    pid_t pid() const { return m_pid; }
    Window mainWindow() const { return m_main; }

    std::string mainTitle()
    {
        for (const Client &client : m_probe.clients())
            if (client.window == m_main)
                return client.title;
        return {};
    }
    Memory memory() const { return memoryOf(m_pid); }

    // Untimed: until the program has been idle for quietMs.
    bool settle(int quietMs = 200)
    {
        Watch watch;
        watch.start = Clock::now();
        Until until = this->until();
        until.quietMs = quietMs;
        until.needArea = 0;
        return m_probe.waitIdle(watch, until) && alive(m_pid);
    }

    // Lets ms pass (answering the pings), then settles.
    bool pause(int ms)
    {
        m_probe.waitUntil([] { return false; }, ms);
        return settle();
    }

    // Memory at rest: idle, then a second more for anything started late.
    Memory restingMemory()
    {
        pause(1000);
        return memory();
    }

    // What a step waits for, by default: a repaint, then idle, within the timeout.
    Until until() const
    {
        Until until;
        until.timeoutMs = m_options.timeoutMs;
        return until;
    }

    // Sends `input` (keys) and waits as `until` says. The figure is the time
    // from the last key press to the last repaint, or to the end of the last
    // block when that came later.
    Figure timed(const std::function<void()> &input, const Until &until, Watch *seen = nullptr)
    {
        m_probe.drain();
        Watch watch;
        input();
        watch.start = m_probe.lastPress();
        const bool idle = m_probe.waitIdle(watch, until);
        if (seen)
            *seen = watch;
        trace("timed step: %s, until %.1f ms, first repaint %.1f ms, longest block %.1f ms", idle ? "idle" : "NOT IDLE",
              watch.busyUntil, watch.firstDamage, watch.longestBlock);
        return finish(watch, idle);
    }

    Figure timed(const std::function<void()> &input) { return timed(input, until()); }

    // A step the program may refuse (a read-only page): no repaint at all
    // while the window keeps answering for 3 s ends it as `ignored`.
    Figure timedOrIgnored(const std::function<void()> &input, Watch *seen = nullptr)
    {
        Until until = this->until();
        until.ignoredMs = 3000;
        return timed(input, until, seen);
    }

    Figure timedUntil(const std::function<void()> &input, const std::function<bool()> &ready)
    {
        Until until = this->until();
        until.ready = ready;
        return timed(input, until);
    }

    std::set<Window> windows()
    {
        std::set<Window> result;
        for (const Client &client : m_probe.windowsOf(m_pid))
            result.insert(client.window);
        return result;
    }

    // A window of the program that is not in `before`, once it is shown.
    Window waitNewWindow(const std::set<Window> &before)
    {
        Window found = 0;
        m_probe.waitUntil(
            [&] {
                for (const Window window : windows())
                    if (!before.count(window))
                        found = window;
                return found != 0;
            },
            std::min(m_options.timeoutMs, 15'000));
        return found;
    }

    bool waitHidden(Window window)
    {
        return m_probe.waitUntil([&] { return !m_probe.viewable(window); }, std::min(m_options.timeoutMs, 15'000));
    }

    // The window manager has given `window` the focus, and the program has seen it.
    bool waitActive(Window window)
    {
        return m_probe.waitUntil([&] { return m_probe.activeWindow() == window; },
                                 std::min(m_options.timeoutMs, 15'000)) &&
               settle();
    }

    bool waitShown(Window window)
    {
        return m_probe.waitUntil([&] { return m_probe.viewable(window); }, std::min(m_options.timeoutMs, 15'000));
    }

    // Keys in, then settled: for the untimed moves between the timed steps.
    bool keys(std::initializer_list<const char *> combos)
    {
        for (const char *combo : combos) {
            m_probe.key(combo);
            sleepMs(10);
        }
        return settle();
    }

    bool typed(const std::string &text)
    {
        m_probe.type(text);
        return settle();
    }

    XProbe &probe() { return m_probe; }

    // Windows a program's steps keep track of across steps (its Find dialog), for this run only.
    std::map<std::string, Window> remembered;

    // With --trace, a picture of the screen in /tmp/outside-bench-shots, to see where a step went wrong.
    void snapshot(const std::string &name)
    {
        if (!g_trace)
            return;
        const fs::path dir = "/tmp/outside-bench-shots";
        fs::create_directories(dir);
        const fs::path file = dir / (name + ".png");
        const pid_t pid = spawnProcess({"import", "-display", m_options.display, "-window", "root", file.string()}, {},
                                       (m_home / "import.log").string());
        m_probe.waitUntil([&] { return !alive(pid); }, 10'000);
        stopProcess(pid, 0);
        trace("screen in %s", file.c_str());
    }

private:
    Figure finish(const Watch &watch, bool idle)
    {
        if (watch.ignored)
            return {Figure::Ignored, -1, watch.longestBlock};
        if (!idle)
            return {watch.timedOut ? Figure::TimedOut : Figure::Failed, double(m_options.timeoutMs),
                    watch.longestBlock};
        return Figure::measured(std::max(0.0, watch.busyUntil), watch.longestBlock);
    }

    XProbe &m_probe;
    const Options &m_options;
    fs::path m_home;
    pid_t m_pid = -1;
    Window m_main = 0;
};

// ---------------------------------------------------------------- the programs

// The word planted about every 100 bytes of the pages, and its replacement;
// the word planted only in the first and in the last line (see bench/pagegenerator.h).
const char *const kWord = "garden";
const char *const kReplacement = "lawn";
const char *const kNeedle = "zephyrine";

struct Editor
{
    std::string key;  // as given to --programs
    std::string name; // in the table
    std::string command;
    std::vector<const char *> openKeys;   // the keys that bring up its Open dialog
    bool takesFile = true;                // opens a page given as its argument
    int noticeMs = 0;                     // how long its passing notices stay (after an open, a Replace All)
    bool titleNamesPage = false;          // its window title shows the page's name once the page is there
    std::vector<const char *> openAnswer; // the keys that go on when it asks before opening a large page
    // Its settings file under XDG_CONFIG_HOME and what it holds, written before it starts (none when empty).
    std::string settingsFile;
    std::string settings;
    // The steps that go through each program's own find and replace controls.
    std::function<void(Session &, Figures &)> findAgainAfterEdit;
    std::function<void(Session &, Figures &)> replaceAllAndUndo;
};

OpenSigns openSigns(Session &session, const Editor &editor, const fs::path &path)
{
    OpenSigns signs;
    signs.answer = editor.openAnswer;
    if (editor.titleNamesPage)
        signs.opened = [&session, name = path.filename().string()] {
            return session.mainTitle().find(name) != std::string::npos;
        };
    return signs;
}

// Opens `path` through the program's Open dialog, typed as a user would; the
// figure counts from the Enter that confirms the dialog.
Figure openThroughDialog(Session &session, const Editor &editor, const fs::path &path)
{
    const std::set<Window> before = session.windows();
    for (const char *combo : editor.openKeys) {
        session.probe().key(combo);
        sleepMs(30);
    }
    const Window dialog = session.waitNewWindow(before);
    if (!dialog || !session.settle())
        return Figure::failed();
    // The dialogs start with the focus in the file name: select what is there and type over it.
    session.probe().key("ctrl+a");
    if (!session.typed(path.string()))
        return Figure::failed();
    // A completion list may have opened; the first Enter would only close it.
    if (!session.probe().popupsOf(session.pid()).empty()) {
        session.keys({"Escape"});
        if (!session.probe().viewable(dialog))
            return Figure::failed();
    }
    OpenSigns signs = openSigns(session, editor, path);
    signs.opened = [&, opened = signs.opened] { return !session.probe().viewable(dialog) && (!opened || opened()); };
    const std::set<Window> known = session.windows();
    session.probe().drain();
    session.probe().key("Return");
    Watch watch;
    watch.start = session.probe().lastPress();
    return session.waitOpened(watch, signs, known);
}

Editor quillmere(const fs::path &binDir, bool takesFile, bool spelling)
{
    Editor editor;
    editor.key = "quillmere";
    editor.name = "Quillmere";
    editor.command = (binDir / "quillmere").string();
    editor.openKeys = {"alt+f", "o"};
    editor.takesFile = takesFile;
    if (!spelling) {
        editor.settingsFile = "quillmere/quillmere.conf";
        editor.settings = "[Editor]\nSpelling=false\n";
    }

    // Edit > Find/Replace; the first time it makes the dialog, afterwards it shows it as it was left.
    auto showFind = [](Session &session, Window &dialog) {
        const std::set<Window> before = session.windows();
        session.probe().key("alt+e");
        sleepMs(30);
        session.probe().key("f");
        if (dialog)
            return session.waitShown(dialog) && session.settle();
        dialog = session.waitNewWindow(before);
        return dialog != 0 && session.settle();
    };
    // A dialog in its first state (empty texts, focus in the find text): the
    // window's close button (Alt+F4 to the window manager) destroys it, and
    // the next Find/Replace makes it afresh.
    auto freshFind = [showFind](Session &session, Window &dialog) {
        if (!showFind(session, dialog))
            return false;
        session.probe().key("alt+F4");
        if (!session.waitHidden(dialog) || !session.waitActive(session.mainWindow()))
            return false;
        dialog = 0;
        return showFind(session, dialog);
    };
    editor.findAgainAfterEdit = [=](Session &session, Figures &figures) {
        figures["findAgain"] = Figure::failed();
        Window *dialog = &session.remembered["find"];
        // Find selects the first of the two, near the top; the edit goes after it.
        if (!freshFind(session, *dialog) || !session.typed(kNeedle))
            return;
        session.probe().key("Return");
        if (!session.waitHidden(*dialog) || !session.keys({"End"}) || !session.typed("x"))
            return;
        // Shown again, the focus is where it was left, in the find text: three
        // tabs on (replacement, Find) is Find Again.
        if (!showFind(session, *dialog) || !session.keys({"Tab", "Tab", "Tab"}))
            return;
        const std::set<Window> before = session.windows();
        Window other = 0; // "String not found" instead of the match
        const Figure findAgain = session.timedUntil([&] { session.probe().key("Return"); },
                                                    [&] {
                                                        for (const Window window : session.windows())
                                                            if (!before.count(window))
                                                                other = window;
                                                        return other != 0 || !session.probe().viewable(*dialog);
                                                    });
        figures["findAgain"] = other ? Figure::failed() : findAgain;
    };

    editor.replaceAllAndUndo = [=](Session &session, Figures &figures) {
        figures["replace"] = figures["undo"] = Figure::failed();
        Window *dialog = &session.remembered["find"];
        if (!freshFind(session, *dialog) || !session.typed(kWord) || !session.keys({"Tab"}) ||
            !session.typed(kReplacement))
            return;
        // Enter is Find (the default button): it selects the first match and
        // enables the Replace buttons; shown again, the focus is in the
        // replacement, and four tabs on is Replace All.
        session.probe().key("Return");
        if (!session.waitHidden(*dialog) || !session.settle() || !showFind(session, *dialog) ||
            !session.keys({"Tab", "Tab", "Tab", "Tab"}))
            return;
        const std::set<Window> before = session.windows();
        Window done = 0;
        // It ends with "Done replacing" in a message box.
        const Figure replace = session.timedUntil([&] { session.probe().key("Return"); },
                                                  [&] {
                                                      for (const Window window : session.windows())
                                                          if (!before.count(window))
                                                              done = window;
                                                      return done != 0;
                                                  });
        figures["replace"] = replace;
        if (!replace.ok())
            return;
        figures["peakReplace"] = Figure::measured(session.memory().peak);
        // OK closes the box; Cancel (Esc) hides the dialog and the main window has the focus again.
        session.probe().key("Return");
        if (!session.waitHidden(done) || !session.settle())
            return;
        session.probe().key("Escape");
        if (!session.waitHidden(*dialog) || !session.settle())
            return;
        figures["undo"] = session.timed([&] { session.probe().key("ctrl+z"); });
    };
    return editor;
}

// The peers: each through its own replace controls, typed as their users would.
// The find text is typed over whatever the field held (Ctrl+A first).
struct PeerReplace
{
    std::vector<const char *> show;          // shows the replace controls, focus in the find text
    std::vector<const char *> toReplacement; // from the find text to the replacement text
    const char *replaceAll;                  // Replace All from there
};

std::function<void(Session &, Figures &)> peerReplaceAll(PeerReplace keys, int noticeMs)
{
    return [keys, noticeMs](Session &session, Figures &figures) {
        figures["replace"] = figures["undo"] = Figure::failed();
        for (const char *combo : keys.show)
            session.probe().key(combo);
        if (!session.settle() || !session.keys({"ctrl+a"}) || !session.typed(kWord))
            return;
        for (const char *combo : keys.toReplacement)
            session.probe().key(combo);
        if (!session.keys({"ctrl+a"}) || !session.typed(kReplacement))
            return;
        const Figure replace = session.timed([&] { session.probe().key(keys.replaceAll); });
        figures["replace"] = replace;
        if (!replace.ok())
            return;
        figures["peakReplace"] = Figure::measured(session.memory().peak);
        // Esc takes the focus back to the text. The notes the Replace All left
        // ("N replacements made") go away on a timer; that is not the Undo's repaint.
        session.probe().key("Escape");
        if (!session.pause(noticeMs))
            return;
        figures["undo"] = session.timed([&] { session.probe().key("ctrl+z"); });
    };
}

Editor featherPad()
{
    Editor editor;
    editor.key = "featherpad";
    editor.name = "FeatherPad";
    editor.command = "featherpad";
    editor.openKeys = {"ctrl+o"};
    // Its notices ("Uneditable file(s)!" on a long line) stay about ten seconds.
    editor.noticeMs = 11'000;
    editor.titleNamesPage = true; // it reads a page on a thread of its own, then shows it
    editor.replaceAllAndUndo = peerReplaceAll({{"ctrl+r"}, {"Tab"}, "F10"}, editor.noticeMs);
    return editor;
}

Editor kwrite()
{
    Editor editor;
    editor.key = "kwrite";
    editor.name = "KWrite";
    editor.command = "kwrite";
    editor.openKeys = {"ctrl+o"};
    // "Rep&lace:" and "Replace &All" in its search bar.
    editor.noticeMs = 3000;
    editor.titleNamesPage = true;
    editor.openAnswer = {"alt+o"}; // "C&ontinue" in "Opening Large File"
    editor.replaceAllAndUndo = peerReplaceAll({{"ctrl+r"}, {"alt+l"}, "alt+a"}, editor.noticeMs);
    return editor;
}

// ---------------------------------------------------------------- one run

struct Page
{
    std::string key;   // as given to --pages: "20", "line5"
    std::string title; // in the table
    fs::path path;
    bool oneLine = false;
    int runs = 1;
    long matches = 0; // of the word Replace All replaces
};

// One program on one page: started, the page opened, then the steps in turn.
// A step that fails or times out ends the run; the later figures stay missing.
void runSteps(Session &session, Figures &figures, XProbe &probe, const Options &options, const Editor &editor,
              const Page &page, bool byArgument, const fs::path &home)
{
    if (byArgument) {
        // At rest: the same program started without a page, in a session of its own.
        {
            Session empty(probe, options, home / "empty");
            Figure start;
            if (!empty.start({editor.command}, start)) {
                figures["start"] = start;
                return;
            }
            figures["start"] = start;
            figures["rest"] = Figure::measured(empty.restingMemory().rss);
        }
        Figure open;
        const OpenSigns signs = openSigns(session, editor, page.path);
        session.start({editor.command, page.path.string()}, open, &signs);
        figures["open"] = open;
        if (!open.ok())
            return;
        // The start-up is in the open here; this run's start without a page, taken off, leaves the open.
        figures["openAlone"] = Figure::measured(open.value - figures["start"].value);
    } else {
        Figure start;
        if (!session.start({editor.command}, start)) {
            figures["start"] = start;
            return;
        }
        figures["start"] = start;
        figures["rest"] = Figure::measured(session.restingMemory().rss);
        const Figure open = openThroughDialog(session, editor, page.path);
        figures["open"] = open;
        if (!open.ok())
            return;
    }
    figures["peak"] = Figure::measured(session.memory().peak);
    if (!session.pause(editor.noticeMs))
        return;

    // Where the open leaves the caret (the top) is where the jump starts from.
    const Figure end = session.timedOrIgnored([&] { probe.key("ctrl+End"); });
    figures["end"] = end;
    if (end.state == Figure::TimedOut || end.state == Figure::Failed || !session.settle())
        return;

    // A few keystrokes at the end: the time to the first repaint of each.
    std::vector<double> keys;
    double keyBlock = 0;
    for (int i = 0; i < 5; ++i) {
        Watch watch;
        // A program that opened the page read-only shows nothing for the key.
        const Figure key = session.timedOrIgnored([&] { probe.key("x"); }, &watch);
        if (!key.ok()) {
            figures["key"] = key;
            return;
        }
        keys.push_back(watch.firstDamage);
        keyBlock = std::max(keyBlock, watch.longestBlock);
        if (!session.settle())
            return;
    }
    std::sort(keys.begin(), keys.end());
    figures["key"] = Figure::measured(keys[keys.size() / 2], keyBlock);
    if (page.oneLine || options.smoke)
        return;

    if (editor.findAgainAfterEdit) {
        session.keys({"ctrl+Home"});
        editor.findAgainAfterEdit(session, figures);
        if (!figures["findAgain"].ok())
            return;
    }
    if (editor.replaceAllAndUndo) {
        session.keys({"ctrl+Home"});
        editor.replaceAllAndUndo(session, figures);
    }
}

Figures runOnce(XProbe &probe, const Options &options, const Editor &editor, const Page &page, bool byArgument, int run)
{
    Figures figures;
    const fs::path home = options.work / (editor.key + "-" + page.key + "-" + std::to_string(run));
    Session session(probe, options, home);
    if (!editor.settingsFile.empty()) {
        const fs::path file = home / "config" / editor.settingsFile;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << editor.settings;
    }
    runSteps(session, figures, probe, options, editor, page, byArgument, home);
    for (const auto &[key, figure] : figures)
        if (figure.state == Figure::Failed || figure.state == Figure::TimedOut) {
            session.snapshot(editor.key + "-" + page.key + "-" + key);
            break;
        }
    return figures;
}

// ---------------------------------------------------------------- the table

struct Row
{
    const char *key;
    const char *label;
    bool timed; // a time in ms with its longest block; otherwise MB
};

const Row kRows[] = {
    {"start", "start-up until painted and idle", true},
    {"rest", "memory at rest before opening (MB)", false},
    {"open", "open until painted and idle", true},
    {"openAlone", "  less the start-up without a page", true},
    {"peak", "peak memory after opening (MB)", false},
    {"end", "first Ctrl+End", true},
    {"key", "keystroke at the end (to first repaint)", true},
    {"findAgain", "Find Again, first press after an edit", true},
    {"replace", "Replace All", true},
    {"undo", "  its Undo", true},
    {"peakReplace", "peak memory after Replace All (MB)", false},
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median over the runs; a run that timed out counts as longer than any.
std::string cell(const std::vector<Figures> &runs, const Row &row, int timeoutMs)
{
    std::vector<double> values, blocks;
    int failed = 0, ignored = 0;
    for (const Figures &figures : runs) {
        const auto it = figures.find(row.key);
        if (it == figures.end())
            continue;
        const Figure &figure = it->second;
        if (figure.state == Figure::Failed || figure.state == Figure::Ignored) {
            ++(figure.state == Figure::Failed ? failed : ignored);
            continue;
        }
        values.push_back(figure.state == Figure::TimedOut ? 1e300 : figure.value);
        if (figure.block >= 0)
            blocks.push_back(figure.state == Figure::TimedOut ? 1e300 : figure.block);
    }
    if (values.empty())
        return ignored ? "ignored" : failed ? "failed" : "–";
    char text[64];
    const double value = median(values);
    if (value >= 1e299) {
        std::snprintf(text, sizeof text, "> %d s", timeoutMs / 1000);
        return text;
    }
    if (!row.timed) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    const double block = median(blocks);
    if (block >= 0)
        std::snprintf(text, sizeof text, value < 10 ? "%.1f [%.0f]" : "%.0f [%.0f]", value, block);
    else
        std::snprintf(text, sizeof text, value < 10 ? "%.1f" : "%.0f", value);
    std::string result = text;
    if (failed)
        result += " (" + std::to_string(failed) + " failed)";
    return result;
}

// Pads to `width` columns, counting characters rather than bytes.
std::string padded(const std::string &text, size_t width, bool right)
{
    size_t columns = 0;
    for (const unsigned char c : text)
        columns += (c & 0xc0) != 0x80;
    const std::string fill(columns < width ? width - columns : 0, ' ');
    return right ? fill + text : text + fill;
}

void printTable(const Page &page, const std::vector<Editor> &editors,
                const std::map<std::string, std::vector<Figures>> &results, int timeoutMs)
{
    std::error_code error;
    const auto bytes = fs::file_size(page.path, error);
    std::printf("\n%s (%llu bytes), median of %d run%s\n", page.title.c_str(), (unsigned long long)bytes, page.runs,
                page.runs == 1 ? "" : "s");
    std::printf("  %s", padded("ms [longest block, ms]", 42, false).c_str());
    for (const Editor &editor : editors)
        std::printf("%s", padded(editor.name, 18, true).c_str());
    std::printf("\n");
    for (const Row &row : kRows) {
        bool any = false;
        std::vector<std::string> cells;
        for (const Editor &editor : editors) {
            const auto it = results.find(editor.key);
            cells.push_back(it == results.end() ? "–" : cell(it->second, row, timeoutMs));
            any = any || cells.back() != "–";
        }
        if (!any)
            continue;
        const std::string label =
            std::string(row.key) == "replace" ? "Replace All, " + std::to_string(page.matches) + " matches" : row.label;
        std::printf("  %s", padded(label, 42, false).c_str());
        for (const std::string &text : cells)
            std::printf("%s", padded(text, 18, true).c_str());
        std::printf("\n");
    }
    std::fflush(stdout);
}

void printMethod(const Options &options, bool byArgument)
{
    std::printf(
        "Quillmere measured from outside, next to other editors in the same run\n"
        "Method: a private Xvfb (1280 x 1024, 24 bit) with openbox, every main window maximised; keys go in\n"
        "through XTest. A repaint is any drawing the X DAMAGE extension reports on the screen, compared pixel\n"
        "by pixel with what was there: one that changes nothing or only a caret-wide column (a blinking\n"
        "caret) is left out. Idle: %d ms without a repaint while _NET_WM_PING, sent %d ms after each answer,\n"
        "is answered within 50 ms. A step's time runs from its key press to its last repaint, or to the end of\n"
        "its last block when that came later; [n] is the longest a ping waited for its answer: how long the\n"
        "window was blocked. A keystroke counts to its first repaint (median of 5). Memory from /proc: VmRSS at\n"
        "rest, VmHWM (the peak) after the step. Each run starts each program afresh (empty home, no session\n"
        "bus); the programs take turns. The page is opened %s.\nQuillmere's spelling check is %s.\n"
        "\"> %d s\": stopped there, which ends the run; \"ignored\": the key changed nothing on the screen while\n"
        "the window kept answering (a program that made the page read-only); \"–\": not a step of that program.\n",
        kQuietMs, 4,
        byArgument ? "by naming it on the command line (open = start with the page until idle)"
                   : "through each program's own Open dialog, the path typed (open = from the Enter)",
        options.spelling ? "on" : "off (--spelling on turns it on), as the others check no spelling as set up afresh",
        options.timeoutMs / 1000);
}

// ---------------------------------------------------------------- set-up

bool installed(const std::string &command)
{
    if (command.find('/') != std::string::npos)
        return ::access(command.c_str(), X_OK) == 0;
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + command).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            result.push_back(item);
    return result;
}

// Writes the page with bench_pages, next to this program.
bool writePage(const Options &options, Page &page)
{
    const bool oneLine = page.key.rfind("line", 0) == 0;
    const std::string mb = oneLine ? page.key.substr(4) : page.key;
    page.oneLine = oneLine;
    page.path = options.work / ("page-" + page.key + ".html");
    page.title = oneLine ? mb + " MB of mark-up on one line" : mb + " MB page of CR LF lines";
    const std::string generator = (options.binDir / "bench_pages").string();
    readCommand({generator, oneLine ? "--write-long-line" : "--write-page", mb, page.path.string()}, 120'000);
    std::ifstream in(page.path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = text.find(kWord); at != std::string::npos; at = text.find(kWord, at + 1))
        ++page.matches;
    return !text.empty();
}

int usage()
{
    std::fprintf(stderr, "usage: outside_bench [--runs N] [--pages 20,line0.5,line5,line50] "
                         "[--programs quillmere,featherpad,kwrite] [--timeout S] [--open-by dialog|argument] "
                         "[--spelling on|off] [--smoke] [--trace]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--trace")
            g_trace = true;
        else if (arg == "--smoke")
            options.smoke = true;
        else if (arg == "--runs" && hasValue)
            options.runs = std::max(1, std::atoi(args[++i].c_str()));
        else if (arg == "--pages" && hasValue)
            options.pages = splitList(args[++i]);
        else if (arg == "--programs" && hasValue)
            options.programs = splitList(args[++i]);
        else if (arg == "--timeout" && hasValue)
            options.timeoutMs = std::max(1, std::atoi(args[++i].c_str())) * 1000;
        else if (arg == "--open-by" && hasValue)
            options.openBy = args[++i];
        else if (arg == "--spelling" && hasValue)
            options.spelling = args[++i] == "on";
        else
            return usage();
    }
    if (options.smoke) {
        options.runs = 1;
        options.pages = {"1"};
        options.programs = {"quillmere"};
        options.timeoutMs = std::min(options.timeoutMs, 15'000);
    }
    options.binDir = fs::canonical("/proc/self/exe").parent_path();

    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    std::signal(SIGALRM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    // The smoke run ends itself, and all it started, well before CTest would give up on it.
    if (options.smoke)
        ::alarm(100);

    const std::string quillmereCommand = (options.binDir / "quillmere").string();
    if (!installed(quillmereCommand)) {
        std::fprintf(stderr, "outside_bench: no %s\n", quillmereCommand.c_str());
        return 2;
    }
    // The program takes a page on its command line once its help says so.
    const bool quillmereTakesFile = readCommand({quillmereCommand, "--help"}, 10'000).find("FILE") != std::string::npos;
    const bool byArgument = options.openBy.empty() ? quillmereTakesFile : options.openBy == "argument";

    std::vector<Editor> editors;
    for (const std::string &key : options.programs) {
        Editor editor = key == "quillmere"    ? quillmere(options.binDir, quillmereTakesFile, options.spelling)
                        : key == "featherpad" ? featherPad()
                        : key == "kwrite"     ? kwrite()
                                              : Editor{};
        if (editor.key.empty())
            return usage();
        if (byArgument && !editor.takesFile) {
            std::fprintf(stderr, "outside_bench: %s takes no page on its command line yet; use --open-by dialog\n",
                         editor.name.c_str());
            return 2;
        }
        if (installed(editor.command))
            editors.push_back(editor);
        else
            std::printf("(%s is not installed: left out; `make bench-outside` installs it)\n", editor.name.c_str());
    }

    char pattern[] = "/tmp/outside-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("outside_bench: mkdtemp");
        return 2;
    }
    options.work = pattern;
    std::strncpy(g_workDir, pattern, sizeof g_workDir - 1);
    int status = 0;
    {
        XServer x;
        fs::create_directories(options.work / "wm");
        if (!x.start(options.work / "wm", options.work)) {
            std::fprintf(stderr, "outside_bench: could not start Xvfb and openbox\n");
            status = 2;
        }
        options.display = x.display;
        std::optional<XProbe> probe;
        if (status == 0) {
            probe.emplace();
            if (!probe->connect(x.display) || !probe->waitForWindowManager(10'000)) {
                std::fprintf(stderr, "outside_bench: no X server or no window manager on %s\n", x.display.c_str());
                status = 2;
            }
        }
        if (status == 0)
            printMethod(options, byArgument);
        for (const std::string &key : status == 0 ? options.pages : std::vector<std::string>{}) {
            Page page;
            page.key = key;
            if (!writePage(options, page)) {
                std::fprintf(stderr, "outside_bench: could not write the page %s\n", key.c_str());
                status = 2;
                break;
            }
            // Long single lines are slow everywhere: fewer runs there.
            const std::string mb = page.oneLine ? key.substr(4) : key;
            page.runs = page.oneLine && std::atof(mb.c_str()) >= 5 ? 1 : options.runs;
            std::map<std::string, std::vector<Figures>> results;
            for (int run = 0; run < page.runs; ++run) {
                for (const Editor &editor : editors) {
                    trace("%s on %s, run %d", editor.name.c_str(), key.c_str(), run + 1);
                    results[editor.key].push_back(runOnce(*probe, options, editor, page, byArgument, run));
                    reapChildren({x.xvfb, x.windowManager});
                    // A program killed mid-step may leave its files (a swap file) next to the page.
                    for (const auto &entry : fs::directory_iterator(options.work))
                        if (entry.is_regular_file() && entry.path().filename().string().front() == '.')
                            fs::remove(entry.path());
                }
            }
            printTable(page, editors, results, options.timeoutMs);
            if (options.smoke) {
                for (const Figures &figures : results["quillmere"])
                    for (const char *needed : {"start", "open", "end", "key"}) {
                        const auto it = figures.find(needed);
                        if (it == figures.end() || !it->second.ok())
                            status = 1;
                    }
            }
            fs::remove(page.path);
        }
        probe.reset(); // before its server goes
        x.stop();
    }
    reapChildren({});
    std::error_code error;
    fs::remove_all(options.work, error);
    return status;
}
