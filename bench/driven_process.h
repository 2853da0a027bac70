#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// A program a benchmark runs and talks to line by line: its standard input
// and output are pipes to the benchmark.
namespace zvbench
{

class CDrivenProcess
{
public:
    // Starts program with args in dir (the current one when empty), with
    // the "NAME=value" entries of env added to its environment, its stderr
    // in errPath (the benchmark's stderr when empty).
    CDrivenProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}, const std::string& dir = "",
                   const std::string& errPath = "")
    {
        // A program that ended fails the next send instead of ending the
        // benchmark.
        std::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe(in) != 0)
            return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            std::signal(SIGPIPE, SIG_DFL);
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]})
                close(fd);
            if (!errPath.empty()) {
                const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (err < 0)
                    _exit(127);
                dup2(err, STDERR_FILENO);
            }
            if (!dir.empty() && chdir(dir.c_str()) != 0)
                _exit(127);
            for (const std::string& entry : env)
                putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        m_output = fdopen(out[0], "r");
    }
    CDrivenProcess(const CDrivenProcess&) = delete;
    CDrivenProcess& operator=(const CDrivenProcess&) = delete;
    ~CDrivenProcess() { finish(); }

    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        if (m_input >= 0 && write(m_input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            closeInput();
    }

    // Its next line of output, without the newline; empty at its end.
    std::string receive()
    {
        char line[512];
        if (m_output == nullptr || std::fgets(line, sizeof line, m_output) == nullptr)
            return "";
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // Ends its input and waits for it to end; its exit status, 1000 + the
    // signal that ended it, or -1 when it never started.
    int finish()
    {
        closeInput();
        if (m_output != nullptr)
            std::fclose(m_output);
        m_output = nullptr;
        if (m_pid <= 0)
            return m_status;
        int raw = 0;
        waitpid(m_pid, &raw, 0);
        m_pid = -1;
        m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
        return m_status;
    }

private:
    void closeInput()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    FILE* m_output = nullptr;
    int m_status = -1;
};

} // namespace zvbench
