/*
 * Keeps one counter shared by every seam call. next() advances it and returns the armed error at
 * the target count, or at every later count when persistent.
 */
#include "store/faultinjection.h"

namespace raffolo::faults {

namespace {
int counter = 0;
int failAt = 0;
int failError = 0;
bool failPersistent = false;
}  // namespace

void failOperation(int nth, int errorNumber, bool persistent) {
    // The target is counted from the operations already done: with counter at 5 and nth 1,
    // operation 6 fails.
    failAt = counter + nth;
    failError = errorNumber;
    failPersistent = persistent;
}

void clear() {
    counter = 0;
    failAt = 0;
    failError = 0;
    failPersistent = false;
}

int operationCount() {
    return counter;
}

int next() {
    ++counter;
    if (failAt == 0) return 0;
    if (counter == failAt || (failPersistent && counter > failAt)) return failError;
    return 0;
}

}  // namespace raffolo::faults
