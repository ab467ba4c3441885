/*
 * Runs the import window: the user ticks which exchange fields the file's values go to and names
 * the file, and Import passes both to importPeople, along with the database path and the
 * column-names tick, then reports the outcome. A label beside the ticks shows the order in which
 * values are taken, and it is redrawn on every toggle. When a file name is typed or browsed,
 * suggestColumnNames reads the file's first line and ticks the column-names box if that line names
 * fields. It also remembers that the tick was the window's own, so a later file can take it back.
 * The free functions build the messages for a finished, cancelled or failed import.
 */
#include "ui/importwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "exchange/columnmap.h"
#include "exchange/columnnames.h"
#include "exchange/importpeople.h"
#include "text/fixedtext.h"
#include "text/nearestletters.h"
#include "text/numbers.h"
#include "ui/activationtracker.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/exchangechecks.h"
#include "ui/exchangewindowparts.h"
#include "ui/progressbardriver.h"
#include "ui/sealwarning.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

QString importedText(std::int64_t appended, std::int64_t count) {
    return QStringLiteral("Records ") +
           QString::fromStdString(signedNumberText(static_cast<double>(appended))) +
           QStringLiteral("/") +
           QString::fromStdString(signedNumberText(static_cast<double>(count))) +
           QStringLiteral(" imported.");
}

// stoppedBy is read without a check, so it must be set on every outcome passed here; runImport
// passes only outcomes whose succeeded() is false.
QString importFailureText(const ImportOutcome& outcome) {
    QString text = QStringLiteral("There was a problem with your import.\n\n") +
                   fileErrorText(*outcome.stoppedBy);
    // People can only have been added once the second pass was reached. Example: appended 1 and
    // count 5 give "1 of the 5 people in the file was added", while appended 0 gives the sentence
    // about nobody instead.
    if (outcome.secondPass) {
        if (outcome.appended == 0) {
            text += QStringLiteral("\n\nNobody was added to the database.");
        } else {
            text +=
                QStringLiteral(
                    "\n\n%1 of the %2 people in the file %3 added to the "
                    "database before the problem; they remain in it.")
                    .arg(outcome.appended)
                    .arg(outcome.count)
                    .arg(outcome.appended == 1 ? QStringLiteral("was") : QStringLiteral("were"));
        }
    }
    return text;
}

// Columns are numbered from 1 in the order assignColumns returns them. Example: two ticked fields
// give two lines, "1. " and "2. ", each followed by its field's caption.
QString valueOrderText(const ExchangeTicks& ticks) {
    QString text = QStringLiteral("Values are taken in this order:");
    if (tickedCount(ticks) == 0) return text + QStringLiteral("\n(no field ticked)");
    int column = 0;
    for (const Column& c : assignColumns(ticks))
        text += QStringLiteral("\n%1. %2").arg(++column).arg(
            QString::fromLatin1(exchangeField(c.fieldCode).caption));
    return text;
}

namespace {

constexpr const char* kColumnNamesCaption = "the &first line holds column names";
constexpr int kNamesShown = 4;

// The note under the buttons when the first line of the file looks like
// column names.
QString columnNamesNote(const std::vector<std::string>& names) {
    QStringList shown;
    // Each name is trimmed first. Example: the five names used at build time show as "Member No,
    // Last Name, First Name, Address 1, ...".
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i)
        shown << toQString(trimmed(names[i]));
    if (names.size() > kNamesShown) shown << QStringLiteral("...");
    return QStringLiteral("The first line looks like column names (%1), so it has been ticked "
                          "to be skipped. Untick \"the first line holds column names\" to import "
                          "it as a person.")
        .arg(shown.join(QStringLiteral(", ")));
}

}  // namespace

// Returns an empty string when nobody was changed, so callers can append it to any message without
// checking.
QString changedPeopleText(const ImportOutcome& outcome) {
    if (outcome.changedToFit == 0) return QString();
    QString text =
        outcome.changedToFit == 1
            ? QStringLiteral("\n\n1 person was changed to fit the database: letters it cannot "
                             "hold became %3, or values longer than their field were cut. "
                             "It is on line %1 of the file")
            : QStringLiteral("\n\n%2 people were changed to fit the database: letters it "
                             "cannot hold became %3, or values longer than their field were "
                             "cut. The first is on line %1 of the file");
    // QString::arg fills the lowest-numbered placeholder still left. In the plural text the line
    // fills %1, the count fills %2 and the letters fill %3. The singular text has no %2, so its
    // second arg call, the letters, fills %3.
    text = text.arg(outcome.firstChangedToFitLine);
    if (outcome.changedToFit > 1) text = text.arg(outcome.changedToFit);
    text = text.arg(transliterates() ? QStringLiteral("the nearest letters it has (or \"?\")")
                                     : QStringLiteral("\"?\""));
    // The first changed person is named as "Last, First", with the comma only when both parts are
    // present; when neither is present, no name follows.
    const PersonRecord& first = outcome.firstChangedToFit;
    const QString last = toQString(trimmed(first.field(PersonField::LastName)));
    const QString given = toQString(trimmed(first.field(PersonField::FirstName)));
    QString name = last;
    if (!last.isEmpty() && !given.isEmpty()) name += QStringLiteral(", ");
    name += given;
    if (!name.isEmpty()) text += QStringLiteral(": \"%1\"").arg(name);
    return text + QLatin1Char('.');
}

ImportWindow::ImportWindow() {
    setObjectName(QStringLiteral("frmImport1"));
    setWindowTitle(QStringLiteral("Import Data"));
    setAttribute(Qt::WA_DeleteOnClose);
    TwipsLayout layout(this);

    QLabel* heading =
        addCaption(this, layout, "Label1", "Select Fields To Import From Text File", 1680, 120);
    styleHeading(heading);

    checks_ = std::make_unique<ExchangeChecks>(
        this, layout, 2280, 3720, std::array<int, 5>{600, 1080, 1560, 2040, 2520}, 3120);

    const FilePart part = addFilePart(
        this, layout, *checks_,
        {{"Label2", 1920, 4080}, "Import Text File Name:", "filename", "", {1920, 4320, 2295, 285},
         "cmdBrowse", {4320, 4320, 1215, 255}, "Command1", "&Import", {240, 4920, 1215, 495},
         "Command2", {5880, 4920, 1215, 495}, "ImportProgress", "Import progress",
         {"Label3", 1920, 5040}, {2280, 5040, 2655, 255}, {"Label4", 5040, 5040}});
    filename_ = part.fileName;
    progress_ = part.progress;
    addColumnNamesPart(layout);
    layout.finish(7410, 6150);
    // The layout was measured with the longest value order and a five-name note in place; only
    // after finish are both set to the real state.
    showValueOrder();
    columnNamesNote_->clear();

    connectFilePart(this, part, &ImportWindow::browse, &ImportWindow::runImport);
    pressOnEscape(this, part.cancel);
    // Field codes run from 1 to kExchangeFieldCount with one box each, and any toggle redraws the
    // value order.
    for (int code = 1; code <= kExchangeFieldCount; ++code)
        connect(checks_->box(code), &QCheckBox::toggled, this, &ImportWindow::showValueOrder);
    // editingFinished covers a typed name; browse calls suggestColumnNames itself, because setText
    // does not emit this signal.
    connect(filename_, &QLineEdit::editingFinished, this, &ImportWindow::suggestColumnNames);
    // Once the user has decided, the note no longer speaks for the box.
    connect(columnNames_, &QCheckBox::clicked, this, [this] {
        suggestedTick_ = false;
        columnNamesNote_->clear();
    });

    ActivationTracker::instance().track(this, [this] { activate(); });
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::addColumnNamesPart(TwipsLayout& layout) {
    // Left of the boxes, which field each value goes to.
    valueOrder_ = new QLabel(this);
    valueOrder_->setObjectName(QStringLiteral("lblValueOrder"));
    valueOrder_->setWordWrap(true);
    valueOrder_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The longest it gets, so that the layout leaves it the room.
    ExchangeTicks all;
    all.fill(true);
    valueOrder_->setText(valueOrderText(all));
    layout.place(valueOrder_, 120, 600, 2040, 3240);

    columnNames_ = new QCheckBox(QString::fromLatin1(kColumnNamesCaption), this);
    columnNames_->setObjectName(QStringLiteral("chkColumnNames"));
    layout.place(columnNames_, 2280, 3600, 4680, 285);
    // In the tab order, the column-names box sits between the last field box and the file name.
    setTabOrder(checks_->box(kExchangeFieldCount), columnNames_);
    setTabOrder(columnNames_, filename_);

    columnNamesNote_ = new QLabel(this);
    columnNamesNote_->setObjectName(QStringLiteral("lblColumnNames"));
    columnNamesNote_->setWordWrap(true);
    columnNamesNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    columnNamesNote_->setText(columnNamesNote(
        {"Member No", "Last Name", "First Name", "Address 1", "Address 2"}));
    layout.place(columnNamesNote_, 240, 5520, 6930, 540);
}

// Clearing suggestedFor_ lets the same file name be examined afresh once the window is active
// again.
void ImportWindow::activate() {
    filename_->clear();
    checks_->untickAll();
    columnNames_->setChecked(false);
    columnNamesNote_->clear();
    suggestedFor_.clear();
    suggestedTick_ = false;
}

void ImportWindow::showValueOrder() {
    valueOrder_->setText(valueOrderText(checks_->ticks()));
}

void ImportWindow::suggestColumnNames() {
    const QString name = filename_->text();
    // A name that was already examined is not read again, so editingFinished firing twice for one
    // name keeps whatever the user did with the box.
    if (name == suggestedFor_) return;
    suggestedFor_ = name;
    // A tick the window gave for another file is taken back; the user's
    // own stays.
    if (suggestedTick_) columnNames_->setChecked(false);
    suggestedTick_ = false;
    columnNamesNote_->clear();
    // A box the user ticked is left as it is, and an empty or all-blank name is not read.
    if (columnNames_->isChecked() || trimmed(toFileText(name)).empty()) return;
    const auto firstLine = readFirstLine(*appState().files, toPath(name));
    // An unreadable file, or a first line that does not name the fields, leaves the box unticked
    // and the note empty.
    if (!firstLine || !namesFields(*firstLine)) return;
    columnNames_->setChecked(true);
    suggestedTick_ = true;
    columnNamesNote_->setText(columnNamesNote(*firstLine));
}

void ImportWindow::browse() {
    // dialogName_ is handed to the dialog, and a cancelled dialog returns an empty name.
    const QString chosen = dialogs().openFileName(this, QString(), QString(), dialogName_);
    if (chosen.isEmpty()) return;  // cancelled: the box keeps its name
    dialogName_ = chosen;
    filename_->setText(chosen);
    suggestColumnNames();
}

void ImportWindow::runImport() {
    const QString name = filename_->text();
    if (trimmed(toFileText(name)).empty()) {
        dialogs().message(this, QStringLiteral("There is no source filename."));
        return;
    }
    const ExchangeTicks ticks = checks_->ticks();
    if (tickedCount(ticks) == 0) {
        dialogs().message(this, QStringLiteral("You have not selected any fields to import."));
        return;
    }
    if (!mayChangeDatabase(this)) return;
    if (!goOnPastWaitingSeals(this, QStringLiteral("Importing people"))) return;
    AppState& state = appState();
    ImportOutcome outcome;
    const bool finished = guarded(this, [&] {
        ProgressBarDriver bar(progress_);
        // A window with a Cancel button beside the bar: a long import can be
        // stopped, keeping the people added so far.
        std::unique_ptr<ProgressWindow> window;
        Progress progress;
        // start receives the total, starts the bar on this window and opens the separate progress
        // window.
        progress.start = [&](std::int64_t total) {
            bar.start(total);
            window = dialogs().startProgress(this, QStringLiteral("Importing people..."), total);
        };
        progress.advance = [&](std::int64_t done) {
            bar.advance(done);
            // The returned value tells importPeople whether to go on: it is true when no progress
            // window was opened, and otherwise it is whatever that window's update returns.
            return !window || window->update(done);
        };
        outcome = importPeople({toPath(name), state.databasePath, ticks, systemDateText(),
                                state.files, columnNames_->isChecked()},
                               progress);
    });
    // This comes before the finished check, so people appended before an error still leave the
    // last of them as the current person.
    if (outcome.appended > 0) state.currentPerson = outcome.lastAppended;
    if (!finished) return;
    if (!outcome.succeeded()) {
        dialogs().message(this, importFailureText(outcome), QString(), Dialogs::Icon::Critical);
        return;
    }
    // The sentence follows the box as it stands when the import ends, whether the user ticked it
    // or the window did.
    const QString skipped =
        columnNames_->isChecked()
            ? QStringLiteral("\n\nThe first line, holding column names, was not imported.")
            : QString();
    // A cancelled import reports its counts but neither emits imported nor closes, so the window
    // stays open.
    if (outcome.cancelled) {
        dialogs().message(this, importedText(outcome.appended, outcome.count) + skipped +
                                    changedPeopleText(outcome) +
                                    QStringLiteral("\n\nThe import was cancelled; the people "
                                                   "imported before that remain in the database."));
        return;
    }
    dialogs().message(this, importedText(outcome.appended, outcome.count) + skipped +
                                changedPeopleText(outcome));
    // imported goes out before close, while the window still exists, so the chooser connected to
    // it can hide.
    emit imported();
    close();
}

}  // namespace raffolo
