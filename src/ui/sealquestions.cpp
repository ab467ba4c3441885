/*
 * Asks, through the program's dialogs, the questions for sealing a draw and, at the event, for its
 * public value. Each asker returns none as soon as an answer is empty or refused, so the caller
 * seals or draws nothing on a half-answered set. Sealing asks in a fixed order: the count (only in
 * the database-path overload, which then hands on to the count overload), the public value's
 * source, how many numbers it has, and the rules those numbers follow. askPublicValue checks the
 * typed value against the seal, shows how it was read, and returns it only once the user confirms
 * it.
 */
#include "ui/sealquestions.h"

#include <QStringList>

#include "ui/dialogs.h"
#include "ui/mainwindow.h"
#include "ui/text.h"

namespace raffolo {

namespace {

const QString kSealCaption = QStringLiteral("Seal a Draw");

// An empty answer is taken as a cancel and shows nothing. Any other answer must be a whole number
// from 1 to kMostPublicNumbers: "6" gives 6, while "six", "6.5" and "0" each bring a message and
// give none.
std::optional<std::int64_t> askNumbers(QWidget* parent) {
    const QString answer =
        dialogs().inputBox(parent, QStringLiteral("How many numbers will that public value have?"),
                           kSealCaption, QStringLiteral("6")).trimmed();
    if (answer.isEmpty()) return std::nullopt;
    bool whole = false;
    const int numbers = answer.toInt(&whole);
    if (!whole || numbers < 1 || numbers > kMostPublicNumbers) {
        dialogs().message(parent, QStringLiteral("\"%1\" is not a number of public numbers. Enter a "
                                                 "whole number from 1 to %2.")
                                      .arg(answer)
                                      .arg(kMostPublicNumbers));
        return std::nullopt;
    }
    return numbers;
}

// The range the numbers keep to and whether they differ; none when the
// range typed is none.
std::optional<PublicLimits> askLimits(QWidget* parent, std::int64_t numbers) {
    // Fields the answers do not set keep the defaults PublicLimits gives them. An empty range
    // therefore leaves lowest and highest untouched, which is the case the prompt calls any
    // number.
    PublicLimits limits;
    const QString range = dialogs().inputBox(
        parent,
        QStringLiteral("Which numbers may it hold? Type the lowest and the highest allowed, for "
                       "example 1-49. Leave it empty when any number may come."),
        kSealCaption, QString()).trimmed();
    if (!range.isEmpty()) {
        // For a typed range such as 1-49, the pair read gives the lowest as its first value and
        // the highest as its second. Text that cannot be read as a range brings a message and
        // stops the whole sealing with none.
        const auto read = readNumberRange(toFileText(range));
        if (!read) {
            dialogs().message(parent, QStringLiteral("\"%1\" is not a range of numbers. Type the "
                                                     "lowest and the highest number allowed, for "
                                                     "example 1-49.")
                                          .arg(range));
            return std::nullopt;
        }
        limits.lowest = read->first;
        limits.highest = read->second;
    }
    // The question is asked only when there is more than one number; with a single number,
    // allDifferent keeps its default. Answering No is not a cancel: it sets allDifferent to false
    // and sealing goes on.
    if (numbers > 1)
        limits.allDifferent = dialogs().askYesNo(
            parent,
            QStringLiteral("Will the %1 numbers all be different, as a lottery's are? A value with "
                           "a number twice will then be refused at the draw.")
                .arg(numbers),
            kSealCaption, Dialogs::Icon::Question);
    return limits;
}

}  // namespace

// An empty or cancelled count stops here, before any other question is asked.
std::optional<SealAnswers> askSealAnswers(QWidget* parent, const QString& databasePath) {
    const std::optional<std::int64_t> count = askPeopleCount(
        parent,
        QStringLiteral("A sealed draw picks from the current database, %1, as it is now. How many "
                       "people will it pick?")
            .arg(databasePath),
        kSealCaption, QStringLiteral("1"));
    if (!count) return std::nullopt;
    return askSealAnswers(parent, *count);
}

// The answers are filled in order, and the first empty or refused one returns none. No SealAnswers
// ever leaves this function with only some of its fields set.
std::optional<SealAnswers> askSealAnswers(QWidget* parent, std::int64_t count) {
    SealAnswers answers;
    answers.count = count;
    answers.source = dialogs().inputBox(
        parent,
        QStringLiteral("Which public value, unknown today, will be mixed into the draw? Name it "
                       "exactly, for example: the main numbers of the national lottery drawing "
                       "of 20 December 2026."),
        kSealCaption, QString()).trimmed();
    // An empty source is taken as a cancel, so none of the later questions are asked.
    if (answers.source.isEmpty()) return std::nullopt;
    const std::optional<std::int64_t> numbers = askNumbers(parent);
    if (!numbers) return std::nullopt;
    answers.numbers = *numbers;
    const std::optional<PublicLimits> limits = askLimits(parent, answers.numbers);
    if (!limits) return std::nullopt;
    answers.limits = *limits;
    return answers;
}

std::optional<QString> askPublicValue(QWidget* parent, const SealedDraw& sealed) {
    const QString caption = QStringLiteral("Run Sealed Draw %1").arg(sealed.draw);
    const QString typed = dialogs().inputBox(
        parent,
        QStringLiteral("Type the public value of draw %1: %2 (%3).")
            .arg(sealed.draw)
            .arg(QString::fromStdString(sealed.publicSource),
                 QString::fromStdString(publicRulesText(sealed.publicNumbers, sealed.publicLimits))),
        caption, QString()).trimmed();
    if (typed.isEmpty()) return std::nullopt;
    // sealedPublicValue judges the typed text against what the seal asked for. A non-empty problem
    // means the value is refused; its text is shown with a note that the draw still waits.
    const PublicValue value = sealedPublicValue(sealed, toFileText(typed));
    if (!value.problem.empty()) {
        dialogs().message(parent, QString::fromStdString(value.problem) +
                                      QStringLiteral(" Nothing was drawn; draw %1 still waits for "
                                                     "its public value.")
                                          .arg(sealed.draw));
        return std::nullopt;
    }
    // The numbers are listed as read from the canonical form, so the user sees how the typing was
    // understood before the one run of the draw.
    QStringList numbers;
    for (const std::int64_t n : publicNumbersOf(value.canonical)) numbers << QString::number(n);
    const bool confirmed = dialogs().askYesNo(
        parent,
        QStringLiteral("The public value of draw %1, as typed: %2\n\n"
                       "Read as the numbers: %3\n"
                       "Its form for the draw: %4\n\n"
                       "The draw runs once: once run, it cannot be run again with another value. "
                       "Run draw %1 with this public value now?")
            .arg(sealed.draw)
            .arg(typed, numbers.join(QStringLiteral(", ")),
                 QString::fromStdString(value.canonical)),
        caption, Dialogs::Icon::Question);
    // The result is the text as typed, not its canonical form.
    if (!confirmed) return std::nullopt;
    return typed;
}

}  // namespace raffolo
