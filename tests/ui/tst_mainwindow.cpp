// The main window: layout and names, activation, browsing, field rules.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTest>

#include "scripteddialogs.h"
#include "text/datetext.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/activationtracker.h"
#include "ui/mainwindow.h"
#include "ui/resultlistmodel.h"
#include "ui/session.h"
#include "ui/text.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// Builds a person with the given last name and times picked, first name always "Ann", and an omit
// flag that defaults to "N"; the tests seed databases with these through openOn or writePeople.
PersonRecord person(const char* last, std::int32_t times = 0, const char* omit = "N") {
    PersonRecord p;
    p.setField(PersonField::LastName, last);
    p.setField(PersonField::FirstName, "Ann");
    p.setTimesPicked(times);
    p.setField(PersonField::Omit, omit);
    return p;
}

}  // namespace

// Each slot builds its own MainWindowSession, which bundles the window, a session folder for its
// files and scripted dialogs; appState() is global state that the tests both set before an
// activation and read afterwards.
class MainWindowTest : public WindowTest {
    Q_OBJECT

private slots:
    // Checks the window's title, object name, and the 19 buttons' names, captions and tooltips. An
    // empty tooltip is expected for cmdHistory, cmdSort and cmdSource.
    void showsEveryControlWithItsNameCaptionAndTooltip() {
        MainWindowSession f;
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Raffolo 2.60"));
        QCOMPARE(f.window.objectName(), QStringLiteral("frmBegin"));
        const struct {
            const char* name;
            const char* caption;
            const char* tooltip;
        } buttons[] = {{"cmdNew", "&New", "Add new records."},
                       {"cmdEdit", "&Edit", "Edit current record."},
                       {"cmdUpdate1", "&Save Single", "Save record."},
                       {"cmdUpdate2", "&Multi-Save", "Save multiple copies of current record."},
                       {"cmdDelete", "&Delete", "Delete current record."},
                       {"cmdAllDelete", "&All Delete", "Delete ALL records."},
                       {"cmdPick", "&Raffolo", "Random Pick."},
                       {"cmdResults", "Print &Results", "Print Results."},
                       {"cmdList", "Print &Listing", "Print Listing."},
                       {"cmdClear", "&Clear Omits", "Clear Omitted People."},
                       {"cmdImpExp", "&Import/Export", "Import/Export records."},
                       {"cmdHistory", "&View History", ""},
                       {"cmdSort", "A&lphabetize", ""},
                       {"cmdQuit", "&Quit", "Quit"},
                       {"cmdSource", "Database", ""},
                       {"cmdBack1", "|<", "Beginning Of File."},
                       {"cmdBack2", "<", "Back One."},
                       {"cmdFront2", ">", "Forward One."},
                       {"cmdFront1", ">|", "End Of File."}};
        for (const auto& b : buttons) {
            // QVERIFY2 runs before any dereference, so a missing button fails with its name
            // instead of crashing the run.
            QPushButton* found = button(f.window, b.name);
            QVERIFY2(found, b.name);
            QCOMPARE(found->text(), QString::fromLatin1(b.caption));
            QCOMPARE(found->toolTip(), QString::fromLatin1(b.tooltip));
            // Every button needs some accessible name, but only the last-name box has its exact
            // name checked further down.
            QVERIFY2(!found->accessibleName().isEmpty(), b.name);
        }
        const char* boxes[] = {"txtCode",       "txtLastName",    "txtFirstName", "txtMI",
                               "txtAddress1",   "txtAddress2",    "txtCity",      "txtState",
                               "txtZip",        "txtEmail",       "txtPhone",     "txtDateEntered",
                               "txtLastPicked", "txtTimesPicked", "txtOmit"};
        // Each box must exist and carry a non-empty accessible name; existence is verified first
        // because box() may return null.
        for (const char* name : boxes) {
            QVERIFY2(box(f.window, name), name);
            QVERIFY2(!box(f.window, name)->accessibleName().isEmpty(), name);
        }
        QCOMPARE(box(f.window, "txtLastName")->accessibleName(), QStringLiteral("Last Name"));
        QVERIFY(f.window.findChild<QPlainTextEdit*>("txtNotes"));
        QVERIFY(f.window.findChild<QListView*>("List1"));
        // Every caption fits its button at the layout's scale.
        for (const auto& b : buttons) {
            QPushButton* found = button(f.window, b.name);
            QString text = found->text();
            // '&' only marks the access key and is not drawn, so it is left out of the measured
            // width; "&Multi-Save" is measured as "Multi-Save".
            text.remove('&');
            QVERIFY2(found->fontMetrics().horizontalAdvance(text) < found->width(), b.name);
        }
    }

    // No database file exists yet, so activation creates people2.dat with zero bytes (no records),
    // selects record 0, resets the form and raises no dialog.
    void firstStartCreatesAnEmptyDefaultDatabase() {
        MainWindowSession f;
        QVERIFY(activate(&f.window));
        QCOMPARE(recordCount(f.window), QStringLiteral("0"));
        // Record 0 means no record is selected; with records present, opening selects 1.
        QCOMPARE(appState().currentRecord, 0);
        QCOMPARE(appState().databasePath, std::string("people2.dat"));
        QVERIFY(QFile::exists(f.session.path("people2.dat")));
        QCOMPARE(f.session.read("people2.dat").size(), 0);
        // The reset form has omit "N" and an empty code.
        QCOMPARE(box(f.window, "txtOmit")->text(), QStringLiteral("N"));
        // The activation's reset writes the system's short date, not mm-dd-yyyy.
        QCOMPARE(box(f.window, "txtDateEntered")->text(), QString::fromStdString(systemDateText()));
        QCOMPARE(box(f.window, "txtCode")->text(), QString());
        // QTRY_VERIFY waits because the focus can arrive only after further events are processed.
        QTRY_VERIFY(button(f.window, "cmdNew")->hasFocus());
        QVERIFY(f.dialogs.shown.empty());
    }

    void activationRunsOnReturnFromAnotherProgramWindowOnly() {
        MainWindowSession f;
        // Opening on two people selects record 1.
        QVERIFY(f.openOn({person("Lee"), person("Roe")}));
        QCOMPARE(recordCount(f.window), QStringLiteral("2"));
        QCOMPARE(appState().currentRecord, 1);

        const QAbstractItemModel* list = f.window.findChild<QListView*>("List1")->model();
        // The activation's run empties the results list, so one appended row shows whether it ran:
        // a row count of 1 means it did not run, and 0 means it did.
        results(f.window)->append({"a result"});
        // A window that is not one of the program's tracked windows (like a
        // message box) does not count.
        QWidget untracked;
        // Activating an untracked widget and coming back leaves the row in place.
        QVERIFY(activate(&untracked));
        QVERIFY(activate(&f.window));
        QCOMPARE(list->rowCount(), 1);

        // Coming back from another window of the program runs it.
        QWidget other;
        // The empty callback is enough to register the widget as one of the program's windows.
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&f.window));
        QCOMPARE(list->rowCount(), 0);
    }

    // Five records: the back and forward buttons clamp at 1 and 5 rather than wrapping, and boxes
    // show each field padded to its full width.
    void browsingStaysInsideTheFileAndShowsFullWidthFields() {
        MainWindowSession f;
        QVERIFY(
            f.openOn({person("Smith", 2), person("B"), person("C"), person("D"), person("E", -3)}));
        // Already on record 1, stepping back stays on 1 and loads that record into the boxes.
        QTest::mouseClick(button(f.window, "cmdBack2"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 1);
        // The last-name field is 25 characters wide: "Smith" is 5 characters plus 20 spaces.
        QCOMPARE(box(f.window, "txtLastName")->text(), QStringLiteral("Smith") + QString(20, ' '));
        // Times picked is shown two characters wide: 2 becomes " 2", while -3 already fills the
        // width with its sign.
        QCOMPARE(box(f.window, "txtTimesPicked")->text(), QStringLiteral(" 2"));
        QTest::mouseClick(button(f.window, "cmdFront1"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 5);
        QCOMPARE(box(f.window, "txtTimesPicked")->text(), QStringLiteral("-3"));
        // Forward from the last record stays on 5.
        QTest::mouseClick(button(f.window, "cmdFront2"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 5);
        QTest::mouseClick(button(f.window, "cmdBack2"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 4);
        QTest::mouseClick(button(f.window, "cmdBack1"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 1);
        QCOMPARE(recordCount(f.window), QStringLiteral("5"));
    }

    // With an empty file, none of the four browsing buttons reloads the form, so the typed text
    // survives and no dialog appears.
    void browsingDoesNothingWithoutRecords() {
        MainWindowSession f;
        QVERIFY(activate(&f.window));
        box(f.window, "txtLastName")->setText(QStringLiteral("typed"));
        for (const char* name : {"cmdBack1", "cmdBack2", "cmdFront2", "cmdFront1"})
            QTest::mouseClick(button(f.window, name), Qt::LeftButton);
        QCOMPARE(box(f.window, "txtLastName")->text(), QStringLiteral("typed"));
        QVERIFY(f.dialogs.shown.empty());
    }

    // Lowercase letters become uppercase; empty text, a lone space or any two characters become
    // "N".
    void omitRuleKeepsOneUpperCaseCharacter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("y") << "y"
                           << "Y";
        QTest::newRow("x") << "x"
                           << "X";
        QTest::newRow("empty") << ""
                               << "N";
        QTest::newRow("space") << " "
                               << "N";
        QTest::newRow("two characters") << "YY"
                                        << "N";
        QTest::newRow("a second character typed") << "Nq"
                                                  << "N";
        // Only spaces are blank, and a capital that is two letters keeps the one.
        QTest::newRow("tab") << "\t"
                             << "\t";
        QTest::newRow("no-break space") << QString(QChar(0xA0)) << QString(QChar(0xA0));
        QTest::newRow("sharp s") << QString(QChar(0xDF)) << QString(QChar(0xDF));
    }

    void omitRuleKeepsOneUpperCaseCharacter() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        MainWindowSession f;
        box(f.window, "txtOmit")
            ->setText(QStringLiteral("Q"));  // a change away from the start text
        // QLineEdit::setText emits textChanged only when the text differs, and starting from "Q"
        // makes every row, even the empty one, a change the rule sees.
        box(f.window, "txtOmit")->setText(typed);
        QCOMPARE(box(f.window, "txtOmit")->text(), shown);
    }

    // Typing over a selection gives "Y". Backspace then leaves the box empty, which the rule turns
    // into "N". Appending Z makes "NZ", two characters, which also falls back to "N".
    void omitRuleRunsOnTyping() {
        MainWindowSession f;
        QVERIFY(activate(&f.window));
        QLineEdit* omit = box(f.window, "txtOmit");
        omit->setFocus();
        omit->selectAll();
        QTest::keyClick(omit, Qt::Key_Y);
        QCOMPARE(omit->text(), QStringLiteral("Y"));
        QTest::keyClick(omit, Qt::Key_Backspace);
        QCOMPARE(omit->text(), QStringLiteral("N"));
        // end(false) moves the cursor to the end without selecting, so Z is added after the "N"
        // instead of replacing it.
        omit->end(false);
        QTest::keyClick(omit, Qt::Key_Z);
        QCOMPARE(omit->text(), QStringLiteral("N"));
    }

    // With edit mode set and record 2 current, returning from a tracked window announces edit
    // mode, loads record 2, and leaves edit mode on.
    void editModeActivationShowsTheRecordWithPlainCount() {
        MainWindowSession f;
        QVERIFY(f.openOn({person("A"), person("Lee", 2)}));
        appState().editMode = true;
        appState().currentRecord = 2;
        QWidget other;
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&f.window));
        QCOMPARE(f.dialogs.messages(), QStringList{"You are entering edit mode!"});
        // "Lee" is padded with 22 spaces to the same 25-character field width.
        QCOMPARE(box(f.window, "txtLastName")->text(), QStringLiteral("Lee") + QString(22, ' '));
        // In edit mode, times picked is shown as plain "2", without the leading space that
        // browsing adds.
        QCOMPARE(box(f.window, "txtTimesPicked")->text(), QStringLiteral("2"));
        QVERIFY(appState().editMode);

        // Each return announces edit mode again and reloads the record,
        // discarding what was typed meanwhile.
        box(f.window, "txtLastName")->setText(QStringLiteral("typed"));
        QVERIFY(activate(&other));
        QVERIFY(activate(&f.window));
        QCOMPARE(f.dialogs.messages(),
                 (QStringList{"You are entering edit mode!", "You are entering edit mode!"}));
        QCOMPARE(box(f.window, "txtLastName")->text(), QStringLiteral("Lee") + QString(22, ' '));
        QCOMPARE(appState().currentRecord, 2);
    }

    // The database holds two records, so 0 selects none and 3 is one past the last.
    void editModeOnAMissingRecordShowsAnEmptyFormAndSaysSo_data() {
        QTest::addColumn<int>("record");
        QTest::newRow("record 0") << 0;
        QTest::newRow("beyond the last") << 3;
    }

    void editModeOnAMissingRecordShowsAnEmptyFormAndSaysSo() {
        QFETCH(int, record);
        MainWindowSession f;
        // The file is written directly, before any activation; the bytes are kept to prove that
        // the activation writes nothing.
        writePeople(f.session.filePath("people2.dat"), {person("A"), person("B")});
        const QByteArray before = f.session.read("people2.dat");
        appState().editMode = true;
        appState().currentRecord = record;
        QVERIFY(activate(&f.window));
        // Exactly one message is shown, and it names the missing record's state.
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY(f.dialogs.messages().first().contains("no longer in the database"));
        QCOMPARE(box(f.window, "txtLastName")->text(), QString());
        QCOMPARE(f.session.read("people2.dat"), before);

        // Saving then adds the typed person at the end instead of writing outside the file.
        box(f.window, "txtLastName")->setText(QStringLiteral("New"));
        QTest::mouseClick(button(f.window, "cmdUpdate1"), Qt::LeftButton);
        QCOMPARE(f.dialogs.messages().last(), QStringLiteral("Record has been added!"));
        const QByteArray after = f.session.read("people2.dat");
        // Each record takes 520 bytes, so three records make 1560. The first 1040 bytes, the two
        // old records, must be unchanged, and the new last name is expected 16 bytes into the
        // third record.
        QCOMPARE(after.size(), 3 * 520);
        QCOMPARE(after.left(1040), before);
        QCOMPARE(after.mid(1040 + 16, 3), QByteArray("New"));
        // The save leaves edit mode and selects the new record, number 3.
        QVERIFY(!appState().editMode);
        QCOMPARE(appState().currentRecord, 3);
    }

    // Every box keeps its cursor at position 0 after each way of filling the form: activation,
    // browsing, New and an edit-mode return. This way a box narrower than its text draws the
    // text's beginning.
    void boxesShowTheirFieldsFromTheFirstCharacter() {
        MainWindowSession f;
        PersonRecord p = person("Vandenberghe-Montgomery");
        p.setField(PersonField::FirstName, "Robert \"Bob\"");
        // Sixteen letters fill the code box, which should still show its first character.
        p.setField(PersonField::Code, "ABCDEFGHIJKLMNOP");
        // The byte 0xFC in the record is expected to appear in the box as the character ü.
        p.setField(PersonField::City, "J\xFCrgenstadt an der Ruhr");
        p.setField(PersonField::Notes, "Line one\r\nline two");
        p.setField(PersonField::DateEntered, "12/13/2026");
        p.setField(PersonField::LastPicked, "12/14/2026");
        QVERIFY(f.openOn({p, person("Lee")}));
        const char* names[] = {"txtCode",       "txtLastName",    "txtFirstName", "txtMI",
                               "txtAddress1",   "txtAddress2",    "txtCity",      "txtState",
                               "txtZip",        "txtEmail",       "txtPhone",     "txtDateEntered",
                               "txtLastPicked", "txtTimesPicked", "txtOmit"};
        // The message passed to QVERIFY2 names both the moment and the box, so a failure says
        // which fill left the cursor elsewhere.
        auto checkAtStart = [&](const char* when) {
            for (const char* name : names)
                QVERIFY2(box(f.window, name)->cursorPosition() == 0,
                         qPrintable(QStringLiteral("%1 %2").arg(when, name)));
            QCOMPARE(f.window.findChild<QPlainTextEdit*>("txtNotes")->textCursor().position(), 0);
        };
        checkAtStart("activation");  // the date the activation wrote
        // Back to record 1 loads the long-valued person into the boxes.
        QTest::mouseClick(button(f.window, "cmdBack1"), Qt::LeftButton);
        checkAtStart("browsing");
        // Still the whole field, trailing spaces included.
        QCOMPARE(box(f.window, "txtLastName")->text(), QStringLiteral("Vandenberghe-Montgomery  "));
        QCOMPARE(box(f.window, "txtFirstName")->text(),
                 QStringLiteral("Robert \"Bob\"") + QString(13, ' '));
        QCOMPARE(box(f.window, "txtCity")->text(),
                 QStringLiteral("J\u00FCrgenstadt an der Ruhr  "));
        // The box is narrower than its field: what it draws is the start.
        QLineEdit* last = box(f.window, "txtLastName");
        QVERIFY(last->fontMetrics().horizontalAdvance(last->text()) > last->width());
        // New clears the form, and the cursor must still start at 0.
        QTest::mouseClick(button(f.window, "cmdNew"), Qt::LeftButton);
        checkAtStart("New");
        // Edit mode on record 1 is reached through a tracked window's return, the same path used
        // in editModeActivationShowsTheRecordWithPlainCount.
        appState().editMode = true;
        appState().currentRecord = 1;
        QWidget other;
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&f.window));
        QCOMPARE(box(f.window, "txtLastName")->text(), QStringLiteral("Vandenberghe-Montgomery  "));
        checkAtStart("edit mode");
    }

    // Label16's accessible name carries the record count, and it must follow the count when a save
    // adds a record (2 becomes 3).
    void recordCountIsSpokenWithItsNumber() {
        MainWindowSession f;
        writePeople(f.session.filePath("people2.dat"), {person("Lee"), person("Roe")});
        auto* label16 = f.window.findChild<QLabel*>("Label16");
        // What assistive technology reads for the count.
        auto spoken = [label16] {
            // The accessible interface's Name is the text a screen reader announces for the label.
            return QAccessible::queryAccessibleInterface(label16)->text(QAccessible::Name);
        };
        QVERIFY(activate(&f.window));
        QCOMPARE(spoken(), QStringLiteral("Total Records: 2"));
        box(f.window, "txtLastName")->setText(QStringLiteral("Poe"));
        QTest::mouseClick(button(f.window, "cmdUpdate1"), Qt::LeftButton);
        QCOMPARE(recordCount(f.window), QStringLiteral("3"));
        QCOMPARE(spoken(), QStringLiteral("Total Records: 3"));
    }

    void firstShowingActivatesWithoutTheFocus() {
        MainWindowSession f;
        writePeople(f.session.filePath("people2.dat"), {person("Lee"), person("Roe")});
        // Shown, but the window manager keeps the focus elsewhere: the window
        // gets its showing and no activation (the offscreen platform would
        // activate a window it shows, so the showing is sent alone).
        QVERIFY(QApplication::activeWindow() == nullptr);
        QShowEvent shown;
        QCoreApplication::sendEvent(&f.window, &shown);
        // QTRY_COMPARE waits because the load triggered by the showing may run only after later
        // events.
        QTRY_COMPARE(recordCount(f.window), QStringLiteral("2"));
        QCOMPARE(appState().currentRecord, 1);
        QCOMPARE(box(f.window, "txtOmit")->text(), QStringLiteral("N"));
        QCOMPARE(box(f.window, "txtDateEntered")->text(), toQString(systemDateText()));
        // Getting the focus later is no second activation.
        results(f.window)->append({"a result"});
        QVERIFY(activate(&f.window));
        // One row still left means the later focus did not run the activation a second time.
        QCOMPARE(results(f.window)->rowCount(), 1);
    }

    void systemDateIsTheLocalesShortFormWhenItFitsWhole_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        // Two dates, so that day and month of one and two digits both appear: 12-13 and 3-5.
        const QDate late(2026, 12, 13);
        const QDate early(2026, 3, 5);
        // C writes "13 Dec 2026": too long on most days, and its only
        // separator is a space, so the program's own mm-dd-yyyy.
        QTest::newRow("C late") << "C" << late << "12-13-2026";
        QTest::newRow("C early") << "C" << early << "03-05-2026";
        QTest::newRow("en_US") << "en_US" << late << "12/13/26";
        QTest::newRow("en_US early") << "en_US" << early << "3/5/26";
        QTest::newRow("en_GB") << "en_GB" << late << "13/12/2026";
        QTest::newRow("de_DE") << "de_DE" << late << "13.12.26";
        // "2026. 12. 13." is 13 characters: the numeric form in its order.
        QTest::newRow("hu_HU") << "hu_HU" << late << "2026.12.13";
        QTest::newRow("hu_HU early") << "hu_HU" << early << "2026.03.05";
        // Arabic-Indic digits and direction marks are not in the code page.
        QTest::newRow("ar_EG") << "ar_EG" << late << "13/12/2026";
        QTest::newRow("ar_EG early") << "ar_EG" << early << "5/3/2026";
        QTest::newRow("ja_JP") << "ja_JP" << late << "2026/12/13";
        // "26. 3. 5." would fit, "26. 12. 13." not: one form on every day.
        QTest::newRow("ko_KR early") << "ko_KR" << early << "2026.3.5";
        QTest::newRow("ko_KR late") << "ko_KR" << late << "2026.12.13";
        // A quoted word after the year is no part of the numeric form.
        QTest::newRow("bg_BG") << "bg_BG" << late << "13.12.2026";
    }

    void systemDateIsTheLocalesShortFormWhenItFitsWhole() {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        // shortDateText takes the locale and the date explicitly, so each row is independent of
        // the machine's own locale.
        const std::string text = shortDateText(QLocale(locale), date);
        QCOMPARE(QString::fromStdString(text), expected);
        // At most 10 characters, the length of the fallback form "12-13-2026".
        QVERIFY(text.size() <= 10);
    }

    // A directory named folder.dat is set as the database path. Activation must report it in
    // exactly one message naming it, show 0 records with none selected, and keep the test process
    // running.
    void unreadableDatabaseIsReportedAndNothingEnds() {
        MainWindowSession f;
        QDir(f.session.path(QString())).mkdir(QStringLiteral("folder.dat"));
        appState().databasePath = f.session.filePath("folder.dat");
        QVERIFY(activate(&f.window));
        QCOMPARE(recordCount(f.window), QStringLiteral("0"));
        QCOMPARE(appState().currentRecord, 0);
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY(f.dialogs.messages().first().contains("folder.dat"));
    }
};

// Entry point running MainWindowTest's slots; the .moc include supplies the Q_OBJECT code for a
// class declared in this .cpp file.
RAFFOLO_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
