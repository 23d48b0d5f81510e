// scratch_folder.h - ScratchFolderTest: a fixture whose test gets a folder
// of its own below /tmp, made empty before the test and removed after it,
// with the few file operations the file tests share. Special files (FIFOs,
// device nodes) that a test needs are made inside it, never elsewhere.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

class ScratchFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string folder = "/tmp/eyediagram_test.XXXXXX";
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        FFolder = folder;
    }
    void TearDown() override
    {
        std::error_code failure;
        std::filesystem::remove_all(FFolder, failure);
        EXPECT_FALSE(failure) << failure.message();
    }

    std::string Path(const std::string& name) const { return FFolder + "/" + name; }

    // The names in the folder, or in its sub-folder sub.
    std::set<std::string> Contents(const std::string& sub = "") const
    {
        std::set<std::string> names;
        DIR* dir = ::opendir((sub.empty() ? FFolder : Path(sub)).c_str());
        while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.insert(entry->d_name);
        if (dir)
            ::closedir(dir);
        return names;
    }

    // The bytes of a file, by its path; empty when it cannot be read.
    static std::string Read(const std::string& path)
    {
        std::string text;
        const int fd = ::open(path.c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        if (fd >= 0)
            ::close(fd);
        return text;
    }

    // Writes a file of the folder.
    void Put(const std::string& name, const std::string& bytes) const
    {
        const int fd = ::open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
    }

    std::string FFolder;
};
