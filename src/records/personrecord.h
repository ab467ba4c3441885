#pragma once
// One person as stored on file: exactly the 520 bytes of its record.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/recordformat.h"

namespace raffolo {

// The text fields of a PersonRecord, in file order.
enum class PersonField {
    Code,
    LastName,
    FirstName,
    MI,
    Address1,
    Address2,
    City,
    State,
    Zip,
    Email,
    Phone,
    Notes,
    DateEntered,
    LastPicked,
    Omit,
};

inline constexpr int kPersonTextFieldCount = 15;

FieldSpec fieldSpec(PersonField field);

class PersonRecord {
public:
    // A blank record: every text field all spaces, TimesPicked 0.
    PersonRecord();

    // The field at its full width, trailing spaces included.
    std::string_view field(PersonField field) const;
    // Stores text by the FixedText rule.
    void setField(PersonField field, std::string_view text);

    std::int32_t timesPicked() const;
    void setTimesPicked(std::int32_t value);

    const char* data() const { return bytes_.data(); }
    char* data() { return bytes_.data(); }

    bool operator==(const PersonRecord&) const = default;

private:
    std::array<char, kPersonRecordSize> bytes_;
};

// Little-endian 32-bit helpers for on-disk integers.
std::int32_t decodeInt32(const char* bytes);
void encodeInt32(char* bytes, std::int32_t value);

}  // namespace raffolo
