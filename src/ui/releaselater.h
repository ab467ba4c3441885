#pragma once
// Lets go of a replaced file on a worker thread: freeing a large file's space
// can take a noticeable time, which the user need not wait for. The program
// waits for it at its end.

#include "files/wholefilereplace.h"

namespace raffolo {

void releaseLater(ReplacedFile replaced);

}  // namespace raffolo
