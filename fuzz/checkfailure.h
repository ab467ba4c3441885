#pragma once
// What a fuzz check throws when a property does not hold: the fuzz target
// stops on it with the message, the corpus tests report it as a failure.

#include <stdexcept>
#include <string>

namespace raffolo::fuzzcheck {

struct CheckFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void require(bool condition, const std::string& what) {
    if (!condition) throw CheckFailure(what);
}

}  // namespace raffolo::fuzzcheck
