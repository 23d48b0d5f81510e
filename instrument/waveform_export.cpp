// waveform_export.cpp - the waveform's text, and writing it out whole.
#include "instrument/waveform_export.h"

#include "main_window/simulation/channel_model.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(const std::string& fileName, int error)
{
    return "cannot write the waveform file '" + fileName + "' (" + std::strerror(error) + ")";
}

// The whole text under a temporary name beside the file, then renamed over
// it: a reader never finds half a file, and a failure removes the
// temporary one. (One place to switch to a shared safe-output helper.)
bool WriteFileWhole(const std::string& fileName, const std::string& text, std::string& error)
{
    const size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
    std::string temporary = folder + ".eyediagram-waveform-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = Reason(fileName, errno);
        return false;
    }
    const char* data = text.data();
    size_t left = text.size();
    int failure = 0;
    while (left > 0 && !failure) {
        const ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failure = written < 0 ? errno : EIO;
        else {
            data += written;
            left -= static_cast<size_t>(written);
        }
    }
    // mkstemp's file is the owner's alone; give it what an ordinary new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    if (!failure && fchmod(fd, 0666 & ~mask) != 0)
        failure = errno;
    if (close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && std::rename(temporary.c_str(), fileName.c_str()) != 0)
        failure = errno;
    if (failure) {
        std::remove(temporary.c_str());
        error = Reason(fileName, failure);
        return false;
    }
    return true;
}

}  // namespace

std::string WaveformCsv(const float* clean, const float* signal)
{
    std::string text = "sample,clean,signal\n";
    text.reserve(static_cast<size_t>(kWaveformLength) * 40);
    char line[96];
    for (int n = 0; n < kWaveformLength; ++n) {
        const int length = std::snprintf(line, sizeof line, "%d,%.9g,%.9g\n", n,
            static_cast<double>(clean[n]), static_cast<double>(signal[n]));
        text.append(line, static_cast<size_t>(length));
    }
    return text;
}

bool WriteWaveformFile(
    const std::string& fileName, const float* clean, const float* signal, std::string& error)
{
    return WriteFileWhole(fileName, WaveformCsv(clean, signal), error);
}

bool ExportWaveform(const std::string& fileName, const float* clean, const float* signal,
    std::ostream& out, std::string& error)
{
    const std::string text = WaveformCsv(clean, signal);
    if (fileName != "-")
        return WriteFileWhole(fileName, text, error);
    out << text;
    out.flush();
    if (!out) {
        error = "cannot write the waveform to standard output";
        return false;
    }
    return true;
}
