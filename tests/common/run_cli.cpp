/*
 * Starts the command-line program in a child process with its output and error streams on two
 * pipes, and collects both until the child's ends are closed. The public functions differ only in
 * what they pass to Run, which forks, feeds the pipes into a CliRun, sends the requested signal
 * once its time has come, and reaps the child last to get its status.
 */
#include "common/run_cli.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace cartivo::testing {

namespace {
CliRun Run(const std::string& cwd, const std::vector<std::string>& args, const std::vector<std::string>& env,
           int interruptAfterMs, int signal) {
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    // 127 stands for a child that never became the program: a failed chdir here, a failed execve
    // below.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // Only what the test gives: no adapter or faults from the caller's environment.
    ::unsetenv("CARTIVO_ADAPTER");
    ::unsetenv("CARTIVO_SIM_FAULTS");
    ::unsetenv("CARTIVO_SIM_TRACE");
    // Set after the removals above, so a test can still pass those variables itself. putenv keeps
    // the pointer, and the strings live until execve.
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(CARTIVO_CLI_PATH));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execve(CARTIVO_CLI_PATH, argv.data(), environ);
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  CliRun run;
  const auto start = std::chrono::steady_clock::now();
  // With no delay asked for, the signal counts as already sent.
  bool interrupted = interruptAfterMs <= 0;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    ::poll(fds, 2, 10);
    for (int i = 0; i < 2; ++i) {
      // A pipe closed with nothing left in it may report POLLHUP alone; the read then returns 0
      // and ends that stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
      }
    }
    if (!interrupted &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(interruptAfterMs)) {
      ::kill(pid, signal);
      interrupted = true;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by SIGINT gives 128 + 2 = 130.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& env, int interruptAfterMs,
              int signal) {
  return Run("", args, env, interruptAfterMs, signal);
}

CliRun RunCliIn(const std::string& cwd, const std::vector<std::string>& args,
                const std::vector<std::string>& env) {
  return Run(cwd, args, env, 0, 2);
}

}  // namespace cartivo::testing
