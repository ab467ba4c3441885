/*
 * Implements the fixed-size person record. The text fields are located through one table indexed
 * by PersonField, and TimesPicked is stored as a little-endian 32-bit integer.
 */
#include "records/personrecord.h"

#include <cstring>

#include "text/fixedtext.h"

namespace raffolo {

namespace {
// The order must follow the PersonField enum, because fieldSpec indexes this table by the enum's
// value.
constexpr FieldSpec kTextFields[kPersonTextFieldCount] = {
    kCodeField,     kLastNameField, kFirstNameField,   kMiField,         kAddress1Field,
    kAddress2Field, kCityField,     kStateField,       kZipField,        kEmailField,
    kPhoneField,    kNotesField,    kDateEnteredField, kLastPickedField, kOmitField,
};
}  // namespace

FieldSpec fieldSpec(PersonField field) {
    return kTextFields[static_cast<int>(field)];
}

PersonRecord::PersonRecord() {
    bytes_.fill(' ');
    // Fills with spaces first, then writes a zero count, so the count bytes hold 0 rather than
    // spaces.
    setTimesPicked(0);
}

std::string_view PersonRecord::field(PersonField field) const {
    const FieldSpec span = fieldSpec(field);
    return std::string_view(bytes_.data() + span.offset, span.width);
}

void PersonRecord::setField(PersonField field, std::string_view text) {
    const FieldSpec span = fieldSpec(field);
    storeFixedText(bytes_.data() + span.offset, span.width, text);
}

std::int32_t PersonRecord::timesPicked() const {
    return decodeInt32(bytes_.data() + kTimesPickedField.offset);
}

void PersonRecord::setTimesPicked(std::int32_t value) {
    encodeInt32(bytes_.data() + kTimesPickedField.offset, value);
}

std::int32_t decodeInt32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // The lowest byte comes first. Example: bytes 01 02 00 00 give 513. A high bit set in the last
    // byte gives a negative result after the cast.
    const std::uint32_t v = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                            (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
    return static_cast<std::int32_t>(v);
}

void encodeInt32(char* bytes, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Writes the lowest byte first, the reverse of decodeInt32.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace raffolo
