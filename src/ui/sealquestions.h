#pragma once
// The questions of a draw sealed in advance, through the program's dialogs:
// what to seal, when sealing, and at the event the public value, read back
// and confirmed before the draw that runs once.

#include <QString>
#include <cstdint>
#include <optional>

#include "pick/sealeddraw.h"

class QWidget;

namespace raffolo {

// What the organiser answered when sealing (the count, for a prize draw,
// is its list's).
struct SealAnswers {
    std::int64_t count = 0;
    QString source;
    std::int64_t numbers = 0;
    PublicLimits limits;
};

// Asks how many people, which public value, how many numbers and the rules
// the numbers follow (a range, all different; both may be left out); none
// when a question was cancelled or answered with what cannot be one.
std::optional<SealAnswers> askSealAnswers(QWidget* parent, const QString& databasePath);
// The same questions but the first, for a draw of `count` people already
// chosen (a prize draw's winners and reserves).
std::optional<SealAnswers> askSealAnswers(QWidget* parent, std::int64_t count);

// Asks for the public value of `sealed`, says why it is refused when it
// breaks what the seal asks for, and shows it as read (its numbers in order
// and its form) for the user to confirm: the value as typed, or none when
// nothing is to be drawn.
std::optional<QString> askPublicValue(QWidget* parent, const SealedDraw& sealed);

}  // namespace raffolo
