#pragma once
// Runs a test once more in a process of its own: this test binary started afresh, with a filter naming only
// that test (the current one unless another is named) and PELLMOR_TEST_CHILD set to a role the test reads
// back. Tests that need a process to themselves (a file-size or memory limit, a death mid-write, a user who
// gave up root, a second program on the same file) use it instead of fork(): a fork of a process with threads
// copies locks other threads held at that moment, and its child may hang in its first allocation. The child
// is waited for with a limit and killed past it; one left unwaited (a failed assertion) is killed and reaped.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

struct ChildTestRun {
    static constexpr const char* roleVariable = "PELLMOR_TEST_CHILD";
    static constexpr const char* argumentVariable = "PELLMOR_TEST_CHILD_ARGUMENT";

    bool ended = false;  // false: still running at the limit, and killed
    int status = 0;      // as waitpid reports it
    std::string output;  // what the child wrote to stdout and stderr
    pid_t process = -1;  // the child's id, kept once it has ended

    // What a child can be started with besides its role and argument.
    struct Setup {
        std::string test;                      // "Suite.Name" to run instead of the current test
        std::vector<std::string> environment;  // "NAME=value" settings added to the parent's
    };

    ChildTestRun() = default;
    ChildTestRun(ChildTestRun&& other) noexcept
        : ended(other.ended), status(other.status), output(std::move(other.output)), process(other.process),
          running_(other.running_), channel_(other.channel_)
    {
        other.running_ = false;
        other.channel_ = -1;
    }
    ChildTestRun& operator=(ChildTestRun&&) = delete;
    ~ChildTestRun()
    {
        if (running_) {
            ::kill(process, SIGKILL);
            ::waitpid(process, &status, 0);
        }
        if (channel_ >= 0) ::close(channel_);
    }

    // Started and not yet waited for.
    bool running() const { return running_; }

    bool exitedWith(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
    // Ended well having run its one test (a filter that matched nothing would end well too).
    bool passed() const { return exitedWith(0) && output.find("[  PASSED  ] 1 test.") != std::string::npos; }
    bool killedBy(int signal) const { return ended && WIFSIGNALED(status) && WTERMSIG(status) == signal; }
    std::string describe() const
    {
        std::string what = !ended                ? "still running at the limit, killed"
                           : WIFEXITED(status)   ? "exit code " + std::to_string(WEXITSTATUS(status))
                           : WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                                 : "ended";
        return what + "; its output:\n" + output;
    }

    // The role this process was started in; empty in the test's own process.
    static std::string role()
    {
        const char* value = std::getenv(roleVariable);
        return value ? value : "";
    }
    static bool inChild() { return !role().empty(); }
    // The text the parent handed over with the role (a folder, for example).
    static std::string argument()
    {
        const char* value = std::getenv(argumentVariable);
        return value ? value : "";
    }

    // Starts the current test (or `setup.test`) in a child process with `role` and `argument` and returns
    // while it runs; wait() collects it. Its output waits in a pipe until then, so a child that writes more
    // than a pipe holds waits as well.
    static ChildTestRun launch(const std::string& role, const std::string& argument = {}, const Setup& setup = {})
    {
        ChildTestRun run;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if ((!test && setup.test.empty()) || role.empty()) {
            run.output = "no current test, or no role";
            return run;
        }
        const std::string name =
            setup.test.empty() ? std::string(test->test_suite_name()) + "." + test->name() : setup.test;
        const std::string filter = "--gtest_filter=" + name;
        // A named test may be a disabled one, run only on request.
        const std::string alsoDisabled = "--gtest_also_run_disabled_tests";
        char exe[4096];
        const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (length <= 0) {
            run.output = "this test binary could not be found";
            return run;
        }
        exe[length] = '\0';

        // The parent's environment without GoogleTest's settings (a shard, an output file, repeats): the
        // child runs exactly this test, once. Settings the setup names replace the parent's.
        const auto named = [](const std::string& variable, const std::string& setting) {
            const std::size_t equals = setting.find('=');
            return equals != std::string::npos && variable.compare(0, equals + 1, setting, 0, equals + 1) == 0;
        };
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            if (variable.rfind("GTEST_", 0) == 0 || variable.rfind(roleVariable, 0) == 0) continue;
            bool replaced = false;
            for (const std::string& setting : setup.environment) replaced = replaced || named(variable, setting);
            if (!replaced) variables.push_back(variable);
        }
        variables.insert(variables.end(), setup.environment.begin(), setup.environment.end());
        variables.push_back(std::string(roleVariable) + "=" + role);
        variables.push_back(std::string(argumentVariable) + "=" + argument);
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = exe;
        std::vector<char*> argv = {program.data(), const_cast<char*>(filter.c_str()),
                                   const_cast<char*>(alsoDisabled.c_str()), nullptr};

        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0) {
            run.output = std::string("pipe: ") + std::strerror(errno);
            return run;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, channel[1], STDERR_FILENO);
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, exe, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(channel[1]);
        if (spawned != 0) {
            ::close(channel[0]);
            run.output = std::string("posix_spawn: ") + std::strerror(spawned);
            return run;
        }
        run.process = child;
        run.running_ = true;
        run.channel_ = channel[0];
        return run;
    }

    // Waits at most `limit` for the child launch() started, killing it past that, and collects its output.
    void wait(std::chrono::seconds limit = std::chrono::seconds(300))
    {
        if (!running_) return;
        running_ = false;
        // Reads what the child writes while waiting, so a full pipe never holds it up.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool open = true;
        const auto drain = [&](int timeoutMs) {
            pollfd readable{channel_, POLLIN, 0};
            if (::poll(&readable, 1, timeoutMs) <= 0) return false;
            char buffer[4096];
            const ssize_t n = ::read(channel_, buffer, sizeof buffer);
            if (n > 0) output.append(buffer, size_t(n));
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) open = false;
            return n > 0;
        };
        while (true) {
            const pid_t reaped = ::waitpid(process, &status, WNOHANG);
            if (reaped == process) {
                ended = true;
                break;
            }
            if (reaped < 0 && errno != EINTR) {
                output += std::string("\nwaitpid: ") + std::strerror(errno);
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(process, SIGKILL);
                ::waitpid(process, &status, 0);
                break;
            }
            if (!open || !drain(20)) ::usleep(10000);
        }
        // The rest of its output; bounded, in case something the child started still holds the pipe.
        const auto outputDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (open && std::chrono::steady_clock::now() < outputDeadline) drain(100);
        ::close(channel_);
        channel_ = -1;
    }

    // Starts the current test (or `setup.test`) in a child process with `role` and `argument` and waits at
    // most `limit`.
    static ChildTestRun start(const std::string& role, const std::string& argument = {},
                              std::chrono::seconds limit = std::chrono::seconds(300), const Setup& setup = {})
    {
        ChildTestRun run = launch(role, argument, setup);
        run.wait(limit);
        return run;
    }

    // For a test that runs whole in a child: in the parent, starts the child and reports its failures here,
    // returning false (the parent's part is done); in the child, returns true and the test goes on.
    static bool continuesInChild(std::chrono::seconds limit = std::chrono::seconds(300))
    {
        if (inChild()) return true;
        const ChildTestRun run = start("whole test", {}, limit);
        EXPECT_TRUE(run.passed()) << "the test's child process: " << run.describe();
        return false;
    }

private:
    bool running_ = false;
    int channel_ = -1;
};

}  // namespace testsupport
