#pragma once
// Test seam of the file layer: every open, read, write, flush, truncate,
// rename, remove and lock counts as one operation, and a test can make the Nth
// fail (once, or that one and every later one) with a chosen error number.

namespace raffolo::faults {

// Fails operation number `nth` (1 = the next one) with `errorNumber`; when
// `persistent`, every operation after it fails too.
void failOperation(int nth, int errorNumber, bool persistent = false);
// Back to normal running; the operation counter starts again from 0.
void clear();
// Operations counted since the last clear().
int operationCount();
// Called by the file layer before each operation; returns the error number
// to fail it with, or 0 to let it run.
int next();

}  // namespace raffolo::faults
