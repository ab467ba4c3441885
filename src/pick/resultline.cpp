/*
 * Builds the results-list line for one picked person by joining a record's Code field, untrimmed,
 * with its trimmed name, city, state and zip fields.
 */
#include "pick/resultline.h"

#include "text/fixedtext.h"

namespace raffolo {

std::string resultLine(const PersonRecord& person) {
    std::string line;
    // The reserve is only a capacity guess; longer fields still append in full.
    line.reserve(kCodeField.width + 100);
    line.append(person.field(PersonField::Code));
    line += ' ';
    line.append(trimmed(person.field(PersonField::FirstName)));
    line += ' ';
    line.append(trimmed(person.field(PersonField::LastName)));
    line += ' ';
    line.append(trimmed(person.field(PersonField::City)));
    line += ", ";
    line.append(trimmed(person.field(PersonField::State)));
    line += ' ';
    line.append(trimmed(person.field(PersonField::Zip)));
    return line;
}

}  // namespace raffolo
