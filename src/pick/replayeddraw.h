#pragma once
// The people a logged draw accepts first, as its run drew them, when it is
// run again (drawreplay.h).

#include <cstdint>
#include <string>
#include <vector>

namespace raffolo {

struct ReplayedDraw {
    std::vector<std::int64_t> records;  // as many as asked, or fewer when it ran out
    std::vector<std::string> lines;     // their result lines, file code page
    std::string problem;  // why it could not be run again; empty when it was
};

}  // namespace raffolo
