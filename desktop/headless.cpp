#include "desktop/headless.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <string>

#include <ftw.h>
#include <unistd.h>

namespace {
std::string gPrivateRuntimeFolder;

int RemoveEntry(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

void MakePrivateRuntimeFolder()
{
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set)
        return;
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern
        = std::string(temporary && *temporary ? temporary : "/tmp") + "/eyediagram-runtime-XXXXXX";
    // mkdtemp makes it 0700, as the toolkit wants a runtime folder to be.
    if (!::mkdtemp(pattern.data()))
        return;  // the toolkit then warns and makes one of its own
    gPrivateRuntimeFolder = pattern;
    ::setenv("XDG_RUNTIME_DIR", gPrivateRuntimeFolder.c_str(), 1);
    std::atexit(RemovePrivateRuntimeFolder);
}
}  // namespace

void UseNoDisplay()
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    MakePrivateRuntimeFolder();
}

void RemovePrivateRuntimeFolder()
{
    if (gPrivateRuntimeFolder.empty())
        return;
    (void)::nftw(gPrivateRuntimeFolder.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    gPrivateRuntimeFolder.clear();
}
