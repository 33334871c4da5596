/*
 * Builds a null-terminated argument array from the strings and turns the options into spawn file
 * actions for the working folder and redirected outputs. It then starts the program with
 * posix_spawnp in the current environment, waits for it, and maps the wait status to a shell-style
 * code.
 */
#include "tools/packer/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

extern char** environ;

namespace packer {

int run_program(const std::vector<std::string>& argv, const RunOptions& options, bool* started) {
    if (started) *started = false;
    if (argv.empty()) return kNotStarted;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The cast only matches the char* array posix_spawnp takes; the strings in `argv` stay alive
    // until the spawn returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.workdir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workdir.c_str());
    if (!options.stdout_path.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdout_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!options.stderr_path.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.stderr_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return kNotStarted;
    if (started) *started = true;

    int status = 0;
    // A signal can interrupt waitpid before the child ends (EINTR), so the wait is retried; any
    // other failure returns kNotStarted even though `started` is already true.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return kNotStarted;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by signal 9, for example, yields 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return kNotStarted;
}

}  // namespace packer
