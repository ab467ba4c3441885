/*
 * Runs a forked child as a second copy of the program and drives it over two pipes. For each step
 * the parent writes one 's' byte, and the child runs that step on its own AppState. The child
 * answers with a four-byte length followed by the outcome text. Before serving, the child closes
 * every inherited descriptor except its two pipe ends and the standard ones. It exits through
 * _exit once its steps run out or the command pipe closes or carries another byte. quit closes the
 * parent's pipe ends and waits for the child, and the destructor calls it.
 */
#include "othercopy.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "files/fileerror.h"

namespace raffolo::testing {

namespace {

// Loops because write may put fewer bytes than asked; a zero or failed write throws instead of
// retrying.
void writeAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put <= 0) throw std::runtime_error("pipe to the other copy broke");
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
}

// False on end of file or an error, which is how both finish and serve notice that the other side
// has closed its pipe.
bool readAll(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// A copy of the program starts with no files of the test's open: an inherited
// descriptor would share the test's (or the first copy's) locks, and an
// inherited pipe end would keep the first copy from ever seeing its end.
void closeInherited(int in, int out) {
    std::vector<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // Each entry name in /proc/self/fd is a descriptor number; they are closed only after the
        // iteration, so the iterator's own descriptor is not closed under it.
        const int fd = std::stoi(entry.path().filename().string());
        if (fd > 2 && fd != in && fd != out) open.push_back(fd);
    }
    for (const int fd : open) ::close(fd);
}

[[noreturn]] void serve(const std::vector<CopyStep>& steps, int in, int out) {
    closeInherited(in, out);
    AppState state;
    char command = 0;
    for (const CopyStep& step : steps) {
        // Ends at end of input or at any byte but 's', so the parent closing the command pipe in
        // quit ends the child.
        if (!readAll(in, &command, 1) || command != 's') break;
        std::string outcome;
        try {
            outcome = step(state);
        } catch (const std::exception& error) {
            // A step that throws still answers: its exception becomes the outcome text and the
            // child goes on.
            outcome = refusal(error);
        }
        // The length goes in the host's byte order, which both ends share because the child is a
        // fork of the same process.
        const std::uint32_t size = static_cast<std::uint32_t>(outcome.size());
        writeAll(out, &size, sizeof size);
        writeAll(out, outcome.data(), outcome.size());
    }
    // _exit skips atexit handlers and static destructors, so the parent's static objects are not
    // torn down a second time in the child.
    _exit(0);
}

}  // namespace

// Any exception but a FileError gives "failed: " followed by its what() text.
std::string refusal(const std::exception& error) {
    if (const auto* file = dynamic_cast<const FileError*>(&error))
        return "refused: " + file->path() + ": " + file->reason();
    return std::string("failed: ") + error.what();
}

OtherCopy::OtherCopy(std::vector<CopyStep> steps) {
    int down[2];
    int up[2];
    // `down` carries commands to the child, and `up` carries outcomes back.
    if (::pipe(down) != 0 || ::pipe(up) != 0) throw std::runtime_error("no pipe");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("no fork");
    // The child closes the pipe ends it does not use; serve never returns.
    if (child_ == 0) {
        ::close(down[1]);
        ::close(up[0]);
        serve(steps, down[0], up[1]);
    }
    ::close(down[0]);
    ::close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
}

OtherCopy::~OtherCopy() {
    quit();
}

void OtherCopy::start() {
    const char command = 's';
    writeAll(toChild_, &command, 1);
}

std::string OtherCopy::finish() {
    std::uint32_t size = 0;
    // A closed pipe gives this text in place of an outcome, so a test sees a mismatched outcome
    // rather than an exception.
    if (!readAll(fromChild_, &size, sizeof size)) return "the other copy ended";
    std::string outcome(size, '\0');
    if (!readAll(fromChild_, outcome.data(), size)) return "the other copy ended";
    return outcome;
}

void OtherCopy::quit() {
    // child_ of -1 makes a later call, such as the destructor's after an explicit quit, do
    // nothing.
    if (child_ < 0) return;
    ::close(toChild_);
    ::close(fromChild_);
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
}

}  // namespace raffolo::testing
