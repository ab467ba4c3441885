#pragma once
// What the answer typed into the pick's input box asks for.

#include <cstdint>
#include <string_view>

namespace raffolo {

struct PickCount {
    enum class Kind {
        Nothing,  // the numeric value is 0: an empty answer, "0", "abc"
        Invalid,  // negative or not a whole number: refused before drawing
        Count,    // a whole number of people, 1 or more
    };
    Kind kind = Kind::Nothing;
    std::int64_t count = 0;  // for Count; beyond every database when huge
};

// The numeric value of `answer` ("3x" asks for 3) as a pick count.
PickCount pickCount(std::string_view answer);

}  // namespace raffolo
