// The writer's flushes and closes, watched: this program stands in for the
// C library's fsync and close (and forwards to them), so that it counts the
// calls and can make one fail, as a full or failing disk would.
#include "files/output_file.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Watch {
    int fsyncs = 0;
    int failFsync = 0;  // the call, counted from 1, that fails with EIO; 0: none
    bool failNextCloseOfWritten = false;
    int written = -1;  // the last descriptor written to
};
Watch gWatch;

template <typename Function> Function Real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    if (++gWatch.fsyncs == gWatch.failFsync) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    gWatch.written = fd;
    return real(fd, bytes, count);
}

extern "C" int close(int fd)
{
    static const auto real = Real<int (*)(int)>("close");
    const int result = real(fd);
    if (gWatch.failNextCloseOfWritten && fd == gWatch.written) {
        gWatch.failNextCloseOfWritten = false;
        errno = EIO;
        return -1;
    }
    return result;
}

namespace {

const std::vector<uint8_t> kBytes = {1, 2, 3};

class OutputFileSyscalls : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        gWatch = {};
    }
};

TEST_F(OutputFileSyscalls, TheFileAndItsFolderAreFlushed)
{
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(Path("a.png"), kBytes, error)) << error;
    EXPECT_EQ(gWatch.fsyncs, 2) << "the file, then the folder that holds its new name";
}

TEST_F(OutputFileSyscalls, AFlushOrCloseThatFailsLeavesTheOldFileAndNoTemporary)
{
    for (const bool failClose : {false, true}) {
        SCOPED_TRACE(failClose ? "close" : "fsync");
        Put("a.png", "old");
        gWatch = {};
        gWatch.failFsync = failClose ? 0 : 1;
        gWatch.failNextCloseOfWritten = failClose;
        std::string error;
        EXPECT_FALSE(WriteFileReplacing(Path("a.png"), kBytes, error));
        EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
        EXPECT_EQ(Read(Path("a.png")), "old");
        EXPECT_EQ(Contents(), (std::set<std::string>{"a.png"}));
    }
}

}  // namespace
