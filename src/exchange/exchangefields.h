#pragma once
// ExchangeFields: the eleven fields an exchange file can carry, in the order
// of their check boxes (Check1 to Check11). A field's code is its place here.

#include <array>
#include <cstddef>

#include "records/personrecord.h"

namespace raffolo {

inline constexpr int kExchangeFieldCount = 11;

struct ExchangeField {
    int fieldCode;        // 1 to 11
    const char* caption;  // the check box's caption
    PersonField field;
    std::size_t width;
};

inline constexpr std::array<ExchangeField, kExchangeFieldCount> kExchangeFields = {{
    {1, "Last Name", PersonField::LastName, 25},
    {2, "First Name", PersonField::FirstName, 25},
    {3, "MI", PersonField::MI, 3},
    {4, "Address 1", PersonField::Address1, 40},
    {5, "Address 2", PersonField::Address2, 40},
    {6, "City", PersonField::City, 25},
    {7, "State", PersonField::State, 2},
    {8, "Zip", PersonField::Zip, 10},
    {9, "Email", PersonField::Email, 40},
    {10, "Phone", PersonField::Phone, 14},
    {11, "Code", PersonField::Code, 16},
}};

// The entry with `fieldCode` (1 to 11).
inline const ExchangeField& exchangeField(int fieldCode) {
    return kExchangeFields[fieldCode - 1];
}

// Which of Check1 to Check11 are ticked, index 0 for Check1.
using ExchangeTicks = std::array<bool, kExchangeFieldCount>;

}  // namespace raffolo
