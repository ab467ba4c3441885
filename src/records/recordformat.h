#pragma once
// Byte layout of the two record files. Both have no header: record n (from 1)
// occupies bytes (n - 1) * size up to n * size - 1. Text fields are FixedText:
// single bytes in the Windows-1252 code page, left-justified, space padded.

#include <cstddef>

namespace raffolo {

struct FieldSpec {
    std::size_t offset;
    std::size_t width;
};

// People database: one PersonRecord per person.
inline constexpr std::size_t kPersonRecordSize = 520;
inline constexpr FieldSpec kCodeField{0, 16};
inline constexpr FieldSpec kLastNameField{16, 25};
inline constexpr FieldSpec kFirstNameField{41, 25};
inline constexpr FieldSpec kMiField{66, 3};
inline constexpr FieldSpec kAddress1Field{69, 40};
inline constexpr FieldSpec kAddress2Field{109, 40};
inline constexpr FieldSpec kCityField{149, 25};
inline constexpr FieldSpec kStateField{174, 2};
inline constexpr FieldSpec kZipField{176, 10};
inline constexpr FieldSpec kEmailField{186, 40};
inline constexpr FieldSpec kPhoneField{226, 14};
inline constexpr FieldSpec kNotesField{240, 255};
inline constexpr FieldSpec kDateEnteredField{495, 10};
inline constexpr FieldSpec kLastPickedField{505, 10};
inline constexpr FieldSpec kTimesPickedField{515, 4};  // signed 32-bit, little-endian
inline constexpr FieldSpec kOmitField{519, 1};

// Pick history "history.dat": one HistoryRecord per accepted pick.
inline constexpr std::size_t kHistoryRecordSize = 106;
inline constexpr FieldSpec kPickDateField{0, 10};
inline constexpr FieldSpec kCodePrefixField{10, 6};
inline constexpr FieldSpec kHistoryLastNameField{16, 25};
inline constexpr FieldSpec kHistoryFirstNameField{41, 25};
inline constexpr FieldSpec kHistoryMiField{66, 3};
inline constexpr FieldSpec kHistoryCityField{69, 25};
inline constexpr FieldSpec kHistoryStateField{94, 2};
inline constexpr FieldSpec kHistoryZipField{96, 10};

}  // namespace raffolo
