// Process start to the first shown main window, against a bare Qt widgets
// program that shows one 1260 x 700 window (kx-bare-window): both started as
// processes, alternately, under an X server of their own (Xvfb), timed from
// the start of the process until the server maps its window. The goal is the
// console within 1.3 x the bare program, medians of the rounds; and the
// console at 200 % within 1.15 x itself at 100 %.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr double kLimit = 1.3;
using Clock = std::chrono::steady_clock;

// An Xvfb started for the benchmark, with a connection that sees every
// window mapped on its screen.
class XServer
{
public:
    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        const char *argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
                              nullptr};
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char **>(argv), environ) != 0) {
            pid_ = 0;
            close(fds[0]);
            close(fds[1]);
            return;
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return;
        display_ = ":" + number;
        conn_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn_);
        ok_ = true;
    }
    ~XServer()
    {
        if (conn_)
            xcb_disconnect(conn_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ok() const { return ok_; }
    const std::string &display() const { return display_; }

    // Waits until a window is mapped; false after `ms` without one.
    bool waitForMap(int ms)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(conn_)) {
                const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
                std::free(e);
                if (mapped)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
            poll(&p, 1, int(left.count()));
        }
    }

private:
    pid_t pid_ = 0;
    xcb_connection_t *conn_ = nullptr;
    std::string display_;
    bool ok_ = false;
};

// Starts `program` on the server and returns the milliseconds until its
// window is mapped (negative when it never is); then ends it. *cpuMs gets
// the CPU time the process used until it was ended.
double timeToMappedWindow(XServer &x, const char *program, double *cpuMs = nullptr, const char *extraEnv = nullptr)
{
    std::vector<std::string> env{"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", "HOME=" + std::string(getenv("HOME") ? getenv("HOME") : "/tmp")};
    if (extraEnv)
        env.push_back(extraEnv);
    if (const char *xdg = getenv("XDG_RUNTIME_DIR"))
        env.push_back(std::string("XDG_RUNTIME_DIR=") + xdg);
    std::vector<char *> envp;
    for (std::string &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const char *argv[] = {program, nullptr};

    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, const_cast<char **>(argv), envp.data()) != 0)
        return -1;
    const bool mapped = x.waitForMap(20000);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    rusage used{};
    wait4(pid, nullptr, 0, &used);
    if (cpuMs)
        *cpuMs = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3 +
                 (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3;
    // Unmap and destroy notices of the ended window are not counted.
    return mapped ? ms : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_ProcessStartToShownWindow(benchmark::State &state)
{
    XServer x;
    if (!x.ok()) {
        state.SkipWithError("Xvfb could not be started (scripts/setup installs it)");
        return;
    }
    // One start of each, untimed: the files the programs load are in the cache.
    timeToMappedWindow(x, KX_BARE_BIN);
    timeToMappedWindow(x, KX_CONSOLE_BIN);
    // The console leaves the toolkit's OpenGL integration unloaded (it paints
    // with the raster engine only); the bare program loads it, as any Qt
    // program does by default. The console with it loaded is timed too.
    constexpr const char *kWithGl = "QT_XCB_GL_INTEGRATION=xcb_glx";
    std::vector<double> bare, console, bareCpu, consoleCpu, consoleGl;
    for (auto _ : state) {
        double bc = 0, cc = 0;
        const double b = timeToMappedWindow(x, KX_BARE_BIN, &bc);
        const double c = timeToMappedWindow(x, KX_CONSOLE_BIN, &cc);
        const double g = timeToMappedWindow(x, KX_CONSOLE_BIN, nullptr, kWithGl);
        if (b < 0 || c < 0 || g < 0) {
            state.SkipWithError("a window was not mapped within 20 s");
            return;
        }
        bare.push_back(b);
        console.push_back(c);
        bareCpu.push_back(bc);
        consoleCpu.push_back(cc);
        consoleGl.push_back(g);
        state.SetIterationTime(c / 1e3);
    }
    const double mb = median(bare), mc = median(console);
    state.counters["bare_ms"] = mb;
    state.counters["console_ms"] = mc;
    state.counters["ratio"] = mc / mb;
    // CPU time of the processes until they were ended (just after the map).
    state.counters["bare_cpu_ms"] = median(bareCpu);
    state.counters["console_cpu_ms"] = median(consoleCpu);
    state.counters["ratio_to_limit"] = mc / mb / kLimit;
    state.counters["console_with_gl_ms"] = median(consoleGl);
    state.counters["ratio_with_gl"] = median(consoleGl) / mb;
}
BENCHMARK(BM_ProcessStartToShownWindow)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// The console on a screen at 200 %: its pictures taken from their 2x copies,
// its window four times the pixels. Against the console at 100 % in the same
// rounds, alternately; the goal is within 1.15 x.
constexpr double kScaledLimit = 1.15;

void BM_StartAt2xAgainst1x(benchmark::State &state)
{
    XServer x;
    if (!x.ok()) {
        state.SkipWithError("Xvfb could not be started (scripts/setup installs it)");
        return;
    }
    constexpr const char *kTwice = "QT_SCALE_FACTOR=2";
    timeToMappedWindow(x, KX_CONSOLE_BIN);
    timeToMappedWindow(x, KX_CONSOLE_BIN, nullptr, kTwice);
    std::vector<double> once, twice;
    for (auto _ : state) {
        const double a = timeToMappedWindow(x, KX_CONSOLE_BIN);
        const double b = timeToMappedWindow(x, KX_CONSOLE_BIN, nullptr, kTwice);
        if (a < 0 || b < 0) {
            state.SkipWithError("a window was not mapped within 20 s");
            return;
        }
        once.push_back(a);
        twice.push_back(b);
        state.SetIterationTime(b / 1e3);
    }
    const double m1 = median(once), m2 = median(twice);
    state.counters["at_1x_ms"] = m1;
    state.counters["at_2x_ms"] = m2;
    state.counters["ratio"] = m2 / m1;
    state.counters["ratio_to_limit"] = m2 / m1 / kScaledLimit;
}
BENCHMARK(BM_StartAt2xAgainst1x)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
