/*
 * Builds the draw fixtures: a seed whose bytes count up from zero, the ten test-vector people, and
 * a copy of a draw log whose chain lines are recomputed in order, each from the prior chain value
 * and its entry's text.
 */
#include "drawfixture.h"

#include "pick/drawlog.h"

namespace raffolo::testing {

DrawSeed vectorSeed() {
    DrawSeed seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<unsigned char>(i);
    return seed;
}

std::vector<Person> vectorPeople() {
    return {{"V01", "Lee", "Ann", "Dover", "DE", "19901", "N"},
            {"V02", "Ray", "Bob", "Salem", "OR", "97301", "Y"},
            {"V03", "Fox", "Cy", "Reno", "NV", "89501", "N"},
            {"V04", "Moe", "Di", "Erie", "PA", "16501", "N"},
            {"V05", "Poe", "Ed", "Troy", "NY", "12180", "Y"},
            {"V06", "Ito", "Flo", "Waco", "TX", "76701", "N"},
            {"V07", "Orr", "Gus", "Ames", "IA", "50010", "N"},
            {"V03", "Fox", "Cy", "Reno", "NV", "89501", "N"},
            {"V09", "Sim", "Hal", "Bend", "OR", "97701", "N"},
            {"V10", "Uhl", "Ida", "Lodi", "CA", "95240", "y"}};
}

std::string rechained(std::string log) {
    std::string previous(64, '0');
    std::size_t entryStart = 0;
    // Each match is the newline before a chain line; the text given to chainOf runs from the
    // entry's start up to that line, and the first entry starts from 64 '0' characters.
    for (std::size_t at = log.find("\nchain "); at != std::string::npos;
         at = log.find("\nchain ", at + 1)) {
        const std::size_t chainAt = at + 1;
        previous = chainOf(previous, log.substr(entryStart, chainAt - entryStart));
        // The 64 characters after "chain " are overwritten in place; the next entry begins after
        // this line.
        log.replace(chainAt + 6, 64, previous);
        entryStart = log.find('\n', chainAt) + 1;
    }
    return log;
}

}  // namespace raffolo::testing
