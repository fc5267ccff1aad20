// The trace channel as configured by "HK7FZ". The setting is read once at
// load, so every case runs in its own process with its own value (see
// trace.cmake) and first checks that the mode word is what that value gives.
#include "TempDirectory.h"
#include "TraceFileTesting.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/trace.h"

extern char** environ;

namespace
{
std::string setting()
{
    const char* value = std::getenv("HK7FZ");
    return value != nullptr ? value : "";
}

int32_t mode() { return tavro_trace_mode.load(); }

std::string thread_tag()
{
    const auto tid = static_cast<uint32_t>(gettid());
    char tag[16];
    std::snprintf(tag, sizeof tag, "#%04X", (tid & 0xFFFFu) ^ (tid >> 16));
    return tag;
}

std::string pid() { return std::to_string(getpid()); }

std::string regex_escape(const std::string& text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

const std::string time_of_day = R"( \d\d:\d\d:\d\d)";
const std::string elapsed = R"( @\d+\.\d{5})";

// Redirects file descriptor 2 (where the trace writes when it has no file)
// into a temporary file for the life of the object.
class StderrCapture
{
public:
    StderrCapture() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(fileno(m_file), 2);
    }
    ~StderrCapture() { restore(); }

    std::string finish()
    {
        restore();
        std::string text(static_cast<size_t>(std::ftell(m_file)), '\0');
        std::rewind(m_file);
        if (!text.empty() && std::fread(&text[0], 1, text.size(), m_file) != text.size())
            text.clear();
        return text;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
        std::fseek(m_file, 0, SEEK_END);
    }

    FILE* m_file;
    int m_saved = -1;
};

std::string captured(const std::function<void()>& action)
{
    StderrCapture capture;
    action();
    return capture.finish();
}

mode_t permissions(const std::string& path)
{
    struct stat info{};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

sighandler_t current_sigprof_handler()
{
    struct sigaction current{};
    sigaction(SIGPROF, nullptr, &current);
    return current.sa_handler;
}

int evaluated = 0;
int count_evaluation() { return ++evaluated; }
} // namespace

// HK7FZ unset, "0:<file>" or "ft:<file>": no level, so nothing at all happens.
TEST(TraceEnv, Off)
{
    ASSERT_EQ(mode(), 0) << setting();
    EXPECT_EQ(current_sigprof_handler(), SIG_DFL);
    if (!FerrowTest::TraceFilePath().empty()) {
        EXPECT_NE(access(FerrowTest::TraceFilePath().c_str(), F_OK), 0) << "trace file was created";
    }

    const std::string out = captured([] {
        TAVRO_TRACE(1, "argument %d", count_evaluation());
        TAVRO_TSTACK(1);
        TAVRO_TDUMP(1, "abc", 3, "label");
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(evaluated, 0) << "a switched-off trace evaluated its arguments";
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
// HK7FZ=3: the line format on stderr.
TEST(TraceEnv, Level3Stderr)
{
    ASSERT_EQ(mode(), 3);
    struct Case
    {
        const char* what;
        int errnoAtCall;
        std::function<void()> call;
        std::string expected;
    } cases[] = {
        {"errno name after a trailing ':'", EADDRINUSE,
         [] { tavro_trace(1, "sock_bind", "/src/Tools/sock.cpp", 510, "%s failed:", "bind"); },
         "sock_bind:510\tbind failed:EADDRINUSE sock.cpp\n"},
        {"errno name after a trailing blank", ENOENT,
         [] { tavro_trace(3, "f", "a/b.cpp", 1, "%s ", "open"); }, "f:1\topen ENOENT b.cpp\n"},
        {"errno 0 appends nothing", 0, [] { tavro_trace(3, "f", "a/b.cpp", 1, "%s ", "x"); },
         "f:1\tx  b.cpp\n"},
        {"no name without a trailing blank or ':'", EIO, [] { tavro_trace(3, "f", "b.cpp", 1, "done"); },
         "f:1\tdone b.cpp\n"},
        {"empty format: no final newline", 0, [] { tavro_trace(2, "f", "b.cpp", 2, ""); },
         "f:2\t b.cpp"},
        {"format ending in a newline", 0, [] { tavro_trace(2, "f", "b.cpp", 3, "x\n"); },
         "f:3\tx\n b.cpp\n"},
        {"decorated anonymous-scope name", 0,
         [] { tavro_trace(2, "`anonymous namespace'::helper", "b.cpp", 4, "m"); },
         "::helper:4\tm b.cpp\n"},
        {"missing names", 0, [] { tavro_trace(2, nullptr, nullptr, 5, "m"); }, "?:5\tm ?\n"},
        {"level above the trace level", 0, [] { tavro_trace(4, "f", "b.cpp", 6, "hidden"); }, ""},
        {"stack above the trace level", 0, [] { tavro_tstack(4, "f", "b.cpp", 7); }, ""},
        {"dump above the trace level", 0, [] { tavro_tdump(4, "f", "b.cpp", 8, "abc", 3, "x"); }, ""},
        {"line longer than the stack area", 0,
         [] { tavro_trace(1, "f", "b.cpp", 9, "%s", std::string(6000, 'x').c_str()); },
         "f:9\t" + std::string(6000, 'x') + " b.cpp\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        {
            StderrCapture capture;
            errno = c.errnoAtCall;
            c.call();
            EXPECT_EQ(errno, c.errnoAtCall) << "the trace changed errno";
            out = capture.finish();
        }
        EXPECT_EQ(out, c.expected);
    }

    const int line = __LINE__ + 1;
    const std::string out = captured([] { TAVRO_TRACE(3, "macro %d", 5); });
    EXPECT_EQ(out, "operator():" + std::to_string(line) + "\tmacro 5 trace_env_test.cpp\n");
}
#pragma GCC diagnostic pop

TEST(TraceEnvDeath, ToolsAssertionIsTracedThenWrittenToStderr)
{
    ASSERT_EQ(mode(), 3);
    char dst[2];
    EXPECT_DEATH(tavrocopy(dst, sizeof dst, "abc", -1),
                 "bytecopy:[0-9]+\tbytecopy:[0-9]+: failed: srclen <= dstsize\n tools\\.cpp\n"
                 "bytecopy:[0-9]+: failed: srclen <= dstsize\n");
}

TEST(TraceEnv, StackDumpLines)
{
    ASSERT_EQ(mode(), 3);
    const std::string out = captured([] { tavro_tstack(1, "stacker", "/x/s.cpp", 9); });
    const std::string header = "stacker:9\tCurrent stack trace: s.cpp\n";
    ASSERT_EQ(out.compare(0, header.size(), header), 0) << out;
    const std::regex frame("\tat .+ " + thread_tag());
    int frames = 0;
    size_t start = header.size();
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_TRUE(std::regex_match(out.substr(start, end - start), frame)) << out.substr(start, end - start);
        ++frames;
    }
    EXPECT_EQ(start, out.size()) << "unterminated last frame";
    EXPECT_GE(frames, 2);
}

// HK7FZ=4tpsT:<file>: every suffix field, in order, on a file made for the owner alone.
TEST(TraceEnv, OptionsToFile)
{
    ASSERT_EQ(mode(), 4 | TAVRO_TRACE_THREAD | TAVRO_TRACE_PID | TAVRO_TRACE_SECONDS | TAVRO_TRACE_TIME);
    const std::string path = FerrowTest::TraceFilePath();
    EXPECT_EQ(permissions(path), 0600u);

    const int line = __LINE__ + 1;
    TAVRO_TRACE(4, "value %d", 7);
    std::fflush(nullptr);

    const std::string suffix = "\t" + time_of_day + elapsed + " " + thread_tag() + " pid:" + pid();
    const std::string expected =
        "_tavro_trace_check:\\d+\tStarting to trace with HK7FZ=\"" + regex_escape(setting()) +
        "\" from PID=" + pid() + "\n" + suffix + " trace\\.cpp\n" + "TestBody:" + std::to_string(line) +
        "\tvalue 7" + suffix + " trace_env_test\\.cpp\n";
    const std::string content = FerrowTest::ReadFileFrom(path);
    EXPECT_TRUE(std::regex_match(content, std::regex(expected))) << content;
}

// HK7FZ=2:<file>: no options, so no separator; the start line comes first.
TEST(TraceEnv, PlainFile)
{
    ASSERT_EQ(mode(), 2);
    const std::string path = FerrowTest::TraceFilePath();
    EXPECT_EQ(permissions(path), 0600u);

    const int line = __LINE__ + 1;
    TAVRO_TRACE(2, "plain");
    TAVRO_TRACE(3, "too detailed");
    std::fflush(nullptr);

    const std::string expected = "_tavro_trace_check:\\d+\tStarting to trace with HK7FZ=\"" +
                                 regex_escape(setting()) + "\" from PID=" + pid() +
                                 "\n trace\\.cpp\nTestBody:" + std::to_string(line) +
                                 "\tplain trace_env_test\\.cpp\n";
    const std::string content = FerrowTest::ReadFileFrom(path);
    EXPECT_TRUE(std::regex_match(content, std::regex(expected))) << content;
}

// HK7FZ=2nf:<file>: no start line, no file name, and each line reaches the
// file at once.
TEST(TraceEnv, FlushedWithoutFileName)
{
    ASSERT_EQ(mode(), 2 | TAVRO_TRACE_NOFILE | TAVRO_TRACE_FLUSH);
    const std::string path = FerrowTest::TraceFilePath();
    EXPECT_EQ(FerrowTest::ReadFileFrom(path), "");

    const int line = __LINE__ + 1;
    TAVRO_TRACE(1, "flushed");
    EXPECT_EQ(FerrowTest::ReadFileFrom(path), "TestBody:" + std::to_string(line) + "\tflushed\n");
}

// HK7FZ=1p: the process id follows the message directly (no separator).
TEST(TraceEnv, PidAlone)
{
    ASSERT_EQ(mode(), 1 | TAVRO_TRACE_PID);
    const std::string out = captured([] { tavro_trace(1, "f", "x/y.cpp", 5, "msg"); });
    EXPECT_EQ(out, "f:5\tmsg pid:" + pid() + " y.cpp\n");
}

// HK7FZ=2l: locking needs a named file; on stderr the option is dropped.
TEST(TraceEnv, LockClearedOnStderr)
{
    ASSERT_EQ(mode(), 2);
    const std::string out = captured([] { tavro_trace(2, "f", "y.cpp", 5, "msg"); });
    EXPECT_EQ(out, "f:5\tmsg y.cpp\n");
}

// HK7FZ=2l:<file>: unbuffered, locked writes; lines of concurrent threads
// stay whole. Option l alone still opens the suffix with a TAB.
TEST(TraceEnv, LockedFileKeepsLinesWhole)
{
    ASSERT_EQ(mode(), 2 | TAVRO_TRACE_LOCK);
    constexpr int threads = 8;
    constexpr int lines = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                // Every tenth line outgrows the stack area of a line.
                tavro_trace(2, "worker", "w.cpp", t, "line %d of thread %d %s", i, t,
                            std::string(i % 10 == 0 ? 5000u : 100u + static_cast<size_t>(i), 'z').c_str());
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    // No flush: with option l the stream is unbuffered.
    const std::string content = FerrowTest::ReadFileFrom(FerrowTest::TraceFilePath());
    const std::regex workerLine(R"(worker:(\d+)\tline (\d+) of thread (\d+) z+\t w\.cpp)");
    std::set<std::pair<int, int>> seen;
    size_t start = 0;
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string text = content.substr(start, end - start);
        if (text.rfind("worker:", 0) != 0)
            continue; // the start line and its suffix line
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, workerLine)) << text.substr(0, 200);
        EXPECT_EQ(match[1], match[3]);
        seen.emplace(std::stoi(match[3]), std::stoi(match[2]));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(threads * lines));
}

// HK7FZ=2: (empty path): the open fails, is reported at load, and the trace
// goes to stderr.
TEST(TraceEnv, BareColonFallsBackToStderr)
{
    ASSERT_EQ(mode(), 2);
    EXPECT_EQ(captured([] { tavro_trace(2, "f", "y.cpp", 5, "here"); }), "f:5\there y.cpp\n");

    // The report is written while the library loads: look at a fresh process.
    char childStderr[] = "/tmp/ferrow_trace_child_XXXXXX";
    const int fd = mkstemp(childStderr);
    ASSERT_GE(fd, 0);
    close(fd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, childStderr, O_WRONLY | O_TRUNC, 0);
    char self[] = "/proc/self/exe";
    char list[] = "--gtest_list_tests";
    char* argv[] = {self, list, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string out = FerrowTest::ReadFileFrom(childStderr);
    unlink(childStderr);
    EXPECT_NE(out.find("Failed to open \"\" for HK7FZ, reverting to stderr: ENOENT\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\tStarting to trace with HK7FZ=\"2:\" from PID="), std::string::npos) << out;
}

// HK7FZ=-1: every bit set: level 255 and all options, 'l' dropped on stderr.
TEST(TraceEnv, NegativeLevelSetsEverything)
{
    ASSERT_EQ(mode(), static_cast<int32_t>(0xFFFFFFFFu & ~static_cast<uint32_t>(TAVRO_TRACE_LOCK)));
    const std::string out = captured([] {
        tavro_trace(255, "neg", "/x/y.cpp", 9, "%s", "all on");
        tavro_trace(256, "neg", "/x/y.cpp", 10, "%s", "beyond the level byte");
    });
    const std::string expected = "neg:9\tall on\t" + time_of_day + elapsed + " " + thread_tag() +
                                 " pid:" + pid() + "\n"; // option n: no file name
    EXPECT_TRUE(std::regex_match(out, std::regex(expected))) << out;
}

// HK7FZ=4t:<file>: header line and rows, each row ending in the thread tag.
TEST(TraceEnv, HexDumpRows)
{
    ASSERT_EQ(mode(), 4 | TAVRO_TRACE_THREAD);
    const std::string data =
        std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + std::string("\x00\x01\x7f\x80", 4) + "0123456789";
    errno = EPIPE;
    tavro_tdump(4, "dumper", "/a/b/sock.cpp", 77, data.data(), 40, "buf");
    EXPECT_EQ(errno, EPIPE);
    tavro_tdump(4, "dumper", "/a/b/sock.cpp", 78, "xyz", 3, "");
    tavro_tdump(5, "dumper", "/a/b/sock.cpp", 79, "xyz", 3, "too detailed");
    std::fflush(nullptr);

    const std::string tag = " " + thread_tag();
    const std::string expected =
        "dumper:77\t(buf) [40]\t" + tag + " sock.cpp\n"
        "  ABCDEFGHIJKLMNOP QRSTUVWXYZ....01|"
        " 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 "
        " 51 52 53 54 55 56 57 58 59 5A 00 01 7F 80 30 31" + tag + "\n"
        "  23456789" + std::string(8 + 1 + 16, ' ') + "| 32 33 34 35 36 37 38 39" + tag + "\n"
        "dumper:78\t[3]\t" + tag + " sock.cpp\n"
        "  xyz" + std::string(13 + 1 + 16, ' ') + "| 78 79 7A" + tag + "\n";
    const std::string content = FerrowTest::ReadFileFrom(FerrowTest::TraceFilePath());
    const size_t first = content.find("dumper:77");
    ASSERT_NE(first, std::string::npos) << content;
    EXPECT_EQ(content.substr(first), expected);
}

// HK7FZ=2:<file>: each SIGPROF toggles tracing; two leave it as it was.
TEST(TraceEnv, SigprofTogglesTracing)
{
    ASSERT_EQ(mode(), 2);
    ASSERT_EQ(current_sigprof_handler(), &on_sigprof);

    raise(SIGPROF);
    EXPECT_EQ(mode(), 0);
    TAVRO_TRACE(1, "while off %d", count_evaluation());
    EXPECT_EQ(evaluated, 0);

    raise(SIGPROF);
    EXPECT_EQ(mode(), 2);
    TAVRO_TRACE(1, "back on");
    std::fflush(nullptr);

    const std::string content = FerrowTest::ReadFileFrom(FerrowTest::TraceFilePath());
    EXPECT_EQ(content.find("while off"), std::string::npos);
    EXPECT_NE(content.find("\tback on trace_env_test.cpp\n"), std::string::npos) << content;
}

// HK7FZ=1fn:/dev/full: a failing trace output switches tracing off, says so
// once, and the application goes on.
// The descriptor this process holds open on the file, or -1.
int descriptor_of(const std::string& path)
{
    char resolved[4096];
    if (realpath(path.c_str(), resolved) == nullptr)
        return -1;
    for (int fd = 0; fd < 1024; ++fd) {
        char link[4096];
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
        if (n > 0 && std::string(link, static_cast<size_t>(n)) == resolved)
            return fd;
    }
    return -1;
}

// HK7FZ=2l:<file>: when the file cannot be locked, nothing is written and
// tracing switches itself off, saying so once.
TEST(TraceEnv, FailedLockSwitchesTracingOff)
{
    ASSERT_EQ(mode(), 2 | TAVRO_TRACE_LOCK);
    const int fd = descriptor_of(FerrowTest::TraceFilePath());
    ASSERT_GE(fd, 0);
    // A path-only descriptor in its place: flock (and write) fail with EBADF.
    const int pathOnly = open("/", O_PATH | O_CLOEXEC);
    ASSERT_GE(pathOnly, 0);
    ASSERT_EQ(dup2(pathOnly, fd), fd);
    close(pathOnly);

    const std::string out = captured([] {
        errno = EINTR;
        tavro_trace(2, "f", "x.cpp", 1, "%s", "first");
        EXPECT_EQ(errno, EINTR);
        EXPECT_EQ(mode(), 0);
        tavro_trace(2, "f", "x.cpp", 2, "%s", "second");
    });
    EXPECT_EQ(out, "tavro_trace_lock_file: Failed to lock the tracefile, tracing switched off\n");
}

TEST(TraceEnv, FailedWriteSwitchesTracingOff)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(mode(), 1 | TAVRO_TRACE_FLUSH | TAVRO_TRACE_NOFILE);

    const std::string out = captured([] {
        errno = EINTR;
        tavro_trace(1, "f", "x.cpp", 1, "%s", "first");
        EXPECT_EQ(errno, EINTR);
        EXPECT_EQ(mode(), 0);
        tavro_trace(1, "f", "x.cpp", 2, "%s", "second");
        tavro_tdump(1, "f", "x.cpp", 3, "abc", 3, "");
    });
    EXPECT_TRUE(std::regex_match(
        out, std::regex("tavro_trace_(write|flush): Failed to (write to|flush) the tracefile, "
                        "tracing switched off\n")))
        << out;
}

// ---------------------------------------------------------------------------
// Where the trace file is opened: in a fresh process with the setting given.

// Runs this program (listing its tests only) with HK7FZ set; returns what it
// wrote to stderr while the trace channel loaded.
std::string load_trace_in_child(const FerrowTest::TempDirectory& dir, const std::string& setting)
{
    const std::string childStderr = dir / "child-stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, childStderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> variables = {"HK7FZ=" + setting};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "HK7FZ=", 6) != 0)
            variables.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char list[] = "--gtest_list_tests";
    char* argv[] = {self, list, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string out = FerrowTest::ReadFileFrom(childStderr);
    unlink(childStderr.c_str());
    return out;
}

// A link planted where the trace file should be cannot send the trace
// elsewhere: it is not followed, and the trace goes to stderr.
TEST(TraceFileSafety, LinkIsNotFollowed)
{
    FerrowTest::TempDirectory dir("ferrow-trace-");
    const std::string target = dir / "elsewhere";
    const std::string link = dir / "trace.log";
    FILE* made = std::fopen(target.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    const std::string out = load_trace_in_child(dir, "2:" + link);
    EXPECT_NE(out.find("Failed to open \"" + link + "\" for HK7FZ, reverting to stderr: ELOOP\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Starting to trace"), std::string::npos) << out;
    EXPECT_EQ(FerrowTest::FileSize(target), 0) << "the trace followed the link";
}

// A file left readable by others in a shared folder is narrowed to its owner
// before anything is traced into it.
TEST(TraceFileSafety, LooseFileIsNarrowedToTheOwner)
{
    FerrowTest::TempDirectory dir("ferrow-trace-");
    const std::string path = dir / "trace.log";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, 0664), 0);
    close(fd);

    EXPECT_EQ(load_trace_in_child(dir, "2:" + path), "");
    struct stat info{};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(FerrowTest::ReadFileFrom(path).find("Starting to trace"), std::string::npos);
}
