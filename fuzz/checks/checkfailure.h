#pragma once
// What a fuzz check throws when a property does not hold: the fuzz target
// stops on it with the message, the corpus tests report it as a failure.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace raffolo::fuzzcheck {

struct CheckFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void require(bool condition, const std::string& what) {
    if (!condition) throw CheckFailure(what);
}
// The message is made only on failure: the checks run thousands of times a
// second.
inline void require(bool condition, const char* what) {
    if (!condition) throw CheckFailure(what);
}
inline void require(bool condition, const char* what, std::int64_t number) {
    if (!condition) throw CheckFailure(std::string(what) + " " + std::to_string(number));
}

}  // namespace raffolo::fuzzcheck
