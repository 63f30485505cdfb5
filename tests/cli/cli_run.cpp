/*
 * Starts a program as a child process and returns its exit code with what it wrote to stdout and
 * stderr. Both entry points build a SpawnedProgram, whose constructor spawns the child with its
 * output sent to two files, and then call wait(), which reaps the child before it reads them. The
 * interrupting variant sleeps and sends its signal between these two steps.
 */
#include "cli_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "temp_folder.h"

extern char** environ;

namespace lumendrift::testing {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The output goes to files of a folder of its own, so that the folder under test holds only
// what the program itself left there.
class SpawnedProgram {
 public:
  SpawnedProgram(const std::string& program, const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn wants mutable, null-terminated pointers, so the words are copied; the pointers
    // are taken once the vector is complete, since growing it could move the strings.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
  }

  void signal(int number) const { kill(pid_, number); }

  CliRun wait() const {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    CliRun run;
    // An exit status is taken as it is; a child ended by SIGKILL, signal 9, gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(outPath_);
    run.err = slurp(errPath_);
    return run;
  }

 private:
  TempFolder logs_;
  // Must stay below logs_: members are initialised in declaration order, and both paths are made
  // from that folder.
  const std::string outPath_ = logs_ / "stdout", errPath_ = logs_ / "stderr";
  pid_t pid_ = 0;
};

}  // namespace

CliRun runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  return SpawnedProgram(program, arguments).wait();
}

CliRun runProgramInterrupted(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds after, int signal) {
  const SpawnedProgram running(program, arguments);
  std::this_thread::sleep_for(after);
  running.signal(signal);
  return running.wait();
}

}  // namespace lumendrift::testing
