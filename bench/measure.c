/* Runs one command and reports what it cost:
 *
 *   measure [-C DIR] [-c CPU] -r RESULT -- COMMAND [ARGUMENT...]
 *
 * -c runs the command (and whatever it starts) on that one CPU only: on a busy machine a run
 * that is moved from CPU to CPU varies far more from run to run. The command inherits standard input, output and error.
 * When it has ended, RESULT gets one line: wall nanoseconds, user and system CPU microseconds, peak resident set in KiB
 * (all from wait4, so children the command waited for are included) and the exit code (128 + the signal number after a
 * signal). The line is written to RESULT.part and renamed to RESULT, so a watcher sees RESULT only once it is complete.
 * The exit code of measure is 0 when it could run the command.
 *
 * Why not wait4 straight from the Python runner: a process keeps the high-water mark of the
 * image it had before exec, so a child forked from the interpreter reports at least the
 * interpreter's own 15 MiB or so as its peak. Forked from this small program it reports its
 * own.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long nowNanoseconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long long microseconds(struct timeval t) { return (long long)t.tv_sec * 1000000LL + t.tv_usec; }

int main(int argc, char** argv) {
    const char* directory = NULL;
    const char* resultPath = NULL;
    long cpu = -1;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "-C") == 0 && i + 1 < argc)
            directory = argv[++i];
        else if (strcmp(argv[i], "-r") == 0 && i + 1 < argc)
            resultPath = argv[++i];
        else if (strcmp(argv[i], "-c") == 0 && i + 1 < argc)
            cpu = strtol(argv[++i], NULL, 10);
        else
            break;
    }
    if (i >= argc || strcmp(argv[i], "--") != 0 || i + 1 >= argc || !resultPath) {
        fprintf(stderr, "usage: measure [-C DIR] [-c CPU] -r RESULT -- COMMAND [ARGUMENT...]\n");
        return 2;
    }
    char** command = argv + i + 1;
    char partPath[4096];
    if (snprintf(partPath, sizeof partPath, "%s.part", resultPath) >= (int)sizeof partPath) {
        fprintf(stderr, "measure: result path too long\n");
        return 2;
    }
    unlink(resultPath);
    FILE* result = fopen(partPath, "w");
    if (!result) {
        perror(partPath);
        return 2;
    }
    if (directory && chdir(directory) != 0) {
        perror(directory);
        return 2;
    }
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET((size_t)cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            perror("sched_setaffinity");
            return 2;
        }
    }

    long long start = nowNanoseconds();
    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        return 2;
    }
    if (pid == 0) {
        execvp(command[0], command);
        fprintf(stderr, "measure: %s: %s\n", command[0], strerror(errno));
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            perror("wait4");
            return 2;
        }
    }
    long long wall = nowNanoseconds() - start;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    fprintf(result, "%lld %lld %lld %ld %d\n", wall, microseconds(usage.ru_utime), microseconds(usage.ru_stime),
            usage.ru_maxrss, code);
    if (fclose(result) != 0 || rename(partPath, resultPath) != 0) {
        perror(resultPath);
        return 2;
    }
    return 0;
}
