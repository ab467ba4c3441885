#pragma once
// Draws for the tests of the draw log and its checkers: the algorithm
// document's test vectors (its seed and its ten people), and a log edited as
// a forger would, every chain line computed afresh.

#include <string>
#include <vector>

#include "peoplefixture.h"
#include "pick/drawstream.h"

namespace raffolo::testing {

// The test vectors' seed: the bytes 00 01 02 ... 1f.
DrawSeed vectorSeed();

// The test vectors' database: ten people, two of them omitted, one marked
// "y", and V03 twice.
std::vector<Person> vectorPeople();

// `log` with every chain line computed afresh.
std::string rechained(std::string log);

}  // namespace raffolo::testing
