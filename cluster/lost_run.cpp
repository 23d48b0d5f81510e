// lost_run.cpp - the one line and the quick end.
#include "cluster/lost_run.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace cluster {

void SayRunLost(std::string_view program)
{
    std::string line(program);
    line += ": a process of the run ended; the run is stopped\n";
    // Standard error may be gone with mpirun; nothing is left to tell then.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

void EndLostRun()
{
    std::fflush(nullptr);
    ::_exit(1);
}

}  // namespace cluster
