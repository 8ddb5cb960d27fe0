#pragma once
// Runs a program as a child process and waits for it: an argument vector (never a shell), optional
// environment settings, its standard output collected into text or left on ours, its standard error
// optionally silenced. Header-only: the benchmark programs share it.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Tvr::Bench
{
struct ChildOptions
{
    // Collects the child's standard output here; null leaves it on ours.
    std::string* output = nullptr;
    bool silenceErrors = false;
    // Set in the child only.
    std::vector<std::pair<std::string, std::string>> environment;
};

// The exit status, 128 + the signal for a child that a signal ended, or -1 when it could not be run.
inline int RunChild(const std::string& program, const std::vector<std::string>& arguments,
                    const ChildOptions& options = {})
{
    int pipeEnds[2] = {-1, -1};
    if (options.output != nullptr && pipe(pipeEnds) != 0)
    {
        return -1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
    {
        if (options.output != nullptr)
        {
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
        return -1;
    }
    if (child == 0)
    {
        if (options.output != nullptr)
        {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
        if (options.silenceErrors)
        {
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0)
            {
                dup2(devNull, STDERR_FILENO);
                close(devNull);
            }
        }
        for (const auto& [name, value] : options.environment)
        {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
        {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (options.output != nullptr)
    {
        close(pipeEnds[1]);
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        {
            options.output->append(buffer, static_cast<size_t>(got));
        }
        close(pipeEnds[0]);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
    {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
} // namespace Tvr::Bench
