#pragma once
// Another copy of the program for tests of two copies at once: a child
// process with its own AppState that runs its steps one at a time, each when
// the test asks, and reports each outcome back as text.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/appstate.h"

namespace raffolo::testing {

// One step of the other copy; returns what it saw ("refused: ..." and the
// like), which the test compares.
using CopyStep = std::function<std::string(AppState& state)>;

class OtherCopy {
public:
    // Starts the copy; it runs nothing until asked.
    explicit OtherCopy(std::vector<CopyStep> steps);
    ~OtherCopy();  // ends the copy (its locks go with it)
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    // Starts the next step without waiting for it.
    void start();
    // Waits for the step started last; returns its outcome.
    std::string finish();
    // Runs the next step and returns its outcome.
    std::string step() {
        start();
        return finish();
    }
    // Ends the copy now, as a copy that quits.
    void quit();

private:
    pid_t child_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

// A step's text for a FileError: "refused: <path>: <reason>".
std::string refusal(const std::exception& error);

}  // namespace raffolo::testing
