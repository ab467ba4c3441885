// The import window and the Import/Export chooser: names and captions,
// refusals in order, the import itself, activation, Browse, the progress bar.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "exchange/importpeople.h"
#include "scripteddialogs.h"
#include "text/fixedtext.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/activationtracker.h"
#include "ui/exportwindow.h"
#include "ui/importexportwindow.h"
#include "ui/importwindow.h"
#include "ui/mainwindow.h"
#include "ui/progressbardriver.h"
#include "ui/session.h"
#include "ui/text.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

// A fresh working folder whose database is "people2.dat".
struct Session : FreshSession {
    // Makes every import in these tests write to people2.dat in the fresh folder.
    Session() { appState().databasePath = "people2.dat"; }
};

namespace {

// Four people with three quoted fields each, one person per CRLF line: 12 values in all.
const QByteArray kFourByThree =
    "\"Doe\",\"Jane\",\"Springfield\"\r\n\"Roe\",\"Rick\",\"Dover\"\r\n"
    "\"Poe\",\"Ed\",\"Salem\"\r\n\"Lee\",\"Ann\",\"Bristol\"\r\n";

// A thousand people, one code each, "P0" to "P999".
QByteArray thousandCodes() {
    QByteArray file;
    // Each line holds one quoted value, so ticking a single field makes each line one person.
    for (int i = 0; i < 1000; ++i) file += "\"P" + QByteArray::number(i) + "\"\r\n";
    return file;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returns false so the paint still happens; the filter only counts paints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

class ImportWindowTest : public WindowTest {
    Q_OBJECT

private:
    // Opens the chooser and, through it, the import window.
    ImportWindow* openImport() {
        // The window is found by name among the visible windows, so w is null if pressing the
        // button showed nothing. Activating it resets its boxes, so each test starts from an empty
        // form.
        ImportExportWindow* chooser = ImportExportWindow::open();
        chooser->findChild<QPushButton*>("cmdImportData")->click();
        ImportWindow* w = visibleWindow<ImportWindow>("frmImport1");
        if (w) activate(w);
        return w;
    }
    QLineEdit* filename(ImportWindow* w) { return w->findChild<QLineEdit*>("filename"); }
    void tick(QWidget* w, std::initializer_list<int> codes) {
        // check(w, n) is looked up by number; the captions test below pairs numbers 1 to 11 with
        // Last Name through Code.
        for (int n : codes) check(w, n)->setChecked(true);
    }
    std::int64_t records(const Session& s) {
        // Counts whole person records as the file size divided by the record size.
        return s.read("people2.dat").size() / static_cast<int>(kPersonRecordSize);
    }

private slots:
    void chooserHasItsCaptionsAndOpensBothWindows() {
        Session session;
        ScriptedDialogs dialogs;
        MainWindow main;
        main.findChild<QPushButton*>("cmdImpExp")->click();
        ImportExportWindow* chooser = visibleWindow<ImportExportWindow>("frmImportExport");
        QVERIFY(chooser && chooser->isVisible());
        QCOMPARE(chooser->objectName(), QStringLiteral("frmImportExport"));
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Raffolo 2.00 - Import/Export Data"));
        QCOMPARE(
            chooser->findChild<QLabel*>("Label1")->text(),
            QStringLiteral("This will allow you to import and export data to and from Raffolo. The "
                           "data can only be imported from a comma-delimited ASCII file. All text "
                           "fields need to be surrounded in quote marks. All data that is to be "
                           "exported from Raffolo will be exported to a comma-delimited ASCII text "
                           "file with quote marks surrounding the text fields."));
        const struct {
            const char* name;
            const char* caption;
            const char* tip;
        } buttons[] = {{"cmdImportData", "&Import Data", "Import Data From ASCII File."},
                       {"cmdExportData", "&Export Data", "Export Data To ASCII File."},
                       {"cmdQuit", "&Cancel", "Cancel This Operation."}};
        for (const auto& b : buttons) {
            auto* button = chooser->findChild<QPushButton*>(b.name);
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), QString::fromLatin1(b.caption));
            QCOMPARE(button->toolTip(), QString::fromLatin1(b.tip));
            QVERIFY(!button->accessibleName().isEmpty());
        }
        // The chooser opens both windows, and both are visible at once.
        press(chooser, "cmdImportData");
        press(chooser, "cmdExportData");
        QVERIFY(visibleWindow("frmImport1"));
        QVERIFY(visibleWindow("frmExport1"));
        // Pressing again shows the same window, not a second one.
        ImportWindow* first = visibleWindow<ImportWindow>("frmImport1");
        // A second press reuses the open import window rather than making another.
        press(chooser, "cmdImportData");
        QCOMPARE(visibleWindow<ImportWindow>("frmImport1"), first);
        // Escape presses Cancel and closes the chooser; the others stay.
        QPointer<ImportExportWindow> guard(chooser);
        QVERIFY(activate(chooser));
        QTest::keyClick(chooser, Qt::Key_Escape);
        // Runs the pending deleteLater so the QPointer can be checked at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        QVERIFY(visibleWindow("frmImport1"));
    }

    void importWindowHasItsControls() {
        Session session;
        ScriptedDialogs dialogs;
        ImportWindow* w = openImport();
        QCOMPARE(w->objectName(), QStringLiteral("frmImport1"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Import Data"));
        // Caption n-1 belongs to check box n, which is both its text and its spoken name.
        const char* captions[] = {"Last Name", "First Name", "MI",    "Address 1",
                                  "Address 2", "City",       "State", "Zip",
                                  "Email",     "Phone",      "Code"};
        for (int n = 1; n <= 11; ++n) {
            QCOMPARE(check(w, n)->text(), QString::fromLatin1(captions[n - 1]));
            QCOMPARE(check(w, n)->accessibleName(), QString::fromLatin1(captions[n - 1]));
        }
        QCOMPARE(w->findChild<QLabel*>("Label1")->text(),
                 QStringLiteral("Select Fields To Import From Text File"));
        QCOMPARE(w->findChild<QLabel*>("Label2")->buddy(), filename(w));
        QCOMPARE(filename(w)->accessibleName(), QStringLiteral("Import Text File Name"));
        QCOMPARE(w->findChild<QPushButton*>("cmdBrowse")->text(), QStringLiteral("&Browse"));
        QCOMPARE(w->findChild<QPushButton*>("Command1")->text(), QStringLiteral("&Import"));
        QCOMPARE(w->findChild<QPushButton*>("Command2")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(w->findChild<QLabel*>("Label3")->text(), QStringLiteral("0%"));
        QCOMPARE(w->findChild<QLabel*>("Label4")->text(), QStringLiteral("100%"));
        QVERIFY(!w->findChild<QProgressBar*>("ImportProgress")->accessibleName().isEmpty());
        // Escape presses Cancel.
        QPointer<ImportWindow> guard(w);
        // Escape acts as Cancel, and the window is deleted once the deferred delete runs.
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    void refusesInOrderAndKeepsItsBoxes() {
        Session session;
        ScriptedDialogs dialogs;
        ImportWindow* w = openImport();
        // A name of only spaces counts as no name. It is refused before the fields are checked, so
        // only the first message appears.
        filename(w)->setText("   ");
        press(w, "Command1");
        QCOMPARE(dialogs.messages(), QStringList{"There is no source filename."});
        filename(w)->setText("in.txt");
        press(w, "Command1");
        QCOMPARE(dialogs.messages().last(),
                 QStringLiteral("You have not selected any fields to import."));
        // A refusal leaves the window open, keeps the typed name, and creates no database.
        QVERIFY(w->isVisible());
        QCOMPARE(filename(w)->text(), QStringLiteral("in.txt"));
        QVERIFY(!QFile::exists(session.path("people2.dat")));
    }

    void importsAppendsReportsAndHidesTheChooser() {
        Session session;
        ScriptedDialogs dialogs;
        session.write("in.txt", kFourByThree);
        ImportWindow* w = openImport();
        QPointer<ImportWindow> guard(w);
        auto* bar = w->findChild<QProgressBar*>("ImportProgress");
        int barAtMessage = -1;
        // Records the bar's value when the message shows: the maximum if the bar is full, -2
        // otherwise. The bar's maximum is the number of people, so a full bar gives 4.
        dialogs.onShown = [&](const ScriptedDialogs::Shown&) {
            barAtMessage = bar->value() == bar->maximum() ? bar->maximum() : -2;
        };
        filename(w)->setText("in.txt");
        // The ticks are City, First Name, Last Name, in that order. The values are still taken in
        // field-number order, so the columns "Poe","Ed","Salem" fill Last Name, First Name and
        // City.
        tick(w, {6, 2, 1});
        press(w, "Command1");
        QCOMPARE(dialogs.messages(), QStringList{"Records  4/ 4 imported."});
        QCOMPARE(barAtMessage, 4);
        QCOMPARE(records(session), 4);
        // A blank record filled from the columns, dated in the system's short form.
        PersonRecord expected;
        expected.setField(PersonField::LastName, "Poe");
        expected.setField(PersonField::FirstName, "Ed");
        expected.setField(PersonField::City, "Salem");
        expected.setField(PersonField::DateEntered, systemDateText());
        expected.setField(PersonField::Omit, "N");
        // Records are numbered from 1, so 3 is Poe. The current person becomes the last one added,
        // record 4.
        QCOMPARE(readPerson(openPeople(systemFiles(), "people2.dat"), 3), expected);
        QCOMPARE(appState().currentPerson, readPerson(openPeople(systemFiles(), "people2.dat"), 4));
        // A successful import deletes the import window and hides the chooser.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        QVERIFY(!visibleWindow("frmImportExport"));
        // The chooser comes back unchanged.
        ImportExportWindow::open();
        QVERIFY(visibleWindow("frmImportExport"));
    }

    void mainWindowShowsTheImportedPeopleWhenActiveAgain() {
        Session session;
        ScriptedDialogs dialogs;
        session.write("two.txt", "\"Doe\"\r\n\"Roe\"\r\n");
        MainWindow main;
        QVERIFY(activate(&main));
        // Label16 shows the number of people. It changes only when the main window becomes active
        // again, and the current record is then 1.
        QCOMPARE(main.findChild<QLabel*>("Label16")->text(), QStringLiteral("0"));
        main.findChild<QPushButton*>("cmdImpExp")->click();
        ImportWindow* w = openImport();
        filename(w)->setText("two.txt");
        tick(w, {1});
        press(w, "Command1");
        QCOMPARE(dialogs.messages(), QStringList{"Records  2/ 2 imported."});
        QVERIFY(activate(&main));
        QCOMPARE(main.findChild<QLabel*>("Label16")->text(), QStringLiteral("2"));
        QCOMPARE(appState().currentRecord, 1);
    }

    void emptyFileImportsNobody() {
        Session session;
        ScriptedDialogs dialogs;
        session.write("empty.txt", "");
        ImportWindow* w = openImport();
        filename(w)->setText("empty.txt");
        tick(w, {1});
        press(w, "Command1");
        // An empty file is a success that imports 0 of 0, not a failure.
        QCOMPARE(dialogs.messages(), QStringList{"Records  0/ 0 imported."});
    }

    void failureKeepsTheWindowOpenWithItsBoxes() {
        Session session;
        ScriptedDialogs dialogs;
        session.write("in.txt", kFourByThree);
        ImportWindow* w = openImport();
        // 12 values are not a multiple of 5: nothing is appended.
        filename(w)->setText("in.txt");
        // Five ticked fields against 12 values do not divide evenly. The import is refused before
        // anything is written, so people2.dat is never created.
        tick(w, {1, 2, 3, 4, 5});
        press(w, "Command1");
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages()[0].startsWith("There was a problem with your import.\n"));
        QVERIFY(dialogs.messages()[0].contains("in.txt"));
        QVERIFY(!QFile::exists(session.path("people2.dat")));
        QVERIFY(w->isVisible());
        QCOMPARE(filename(w)->text(), QStringLiteral("in.txt"));
        QVERIFY(check(w, 5)->isChecked());
        // A file that does not exist.
        filename(w)->setText("nowhere.txt");
        press(w, "Command1");
        QVERIFY(dialogs.messages()[1].startsWith("There was a problem with your import."));
        // A database that cannot be written: the message says nobody was added.
        appState().databasePath = "no/such/folder/people2.dat";
        filename(w)->setText("in.txt");
        check(w, 5)->setChecked(false);
        check(w, 4)->setChecked(false);
        press(w, "Command1");
        QVERIFY(dialogs.messages()[2].contains("no/such/folder/people2.dat"));
        QVERIFY(dialogs.messages()[2].contains("Nobody was added"));
        QVERIFY(visibleWindow("frmImportExport"));
    }

    void failureMessageSaysHowManyWereAdded() {
        ImportOutcome outcome;
        outcome.count = 5000;
        outcome.appended = 2048;
        // With secondPass set, the message adds how many of the file's people were added, using
        // "was" for one and "were" otherwise.
        outcome.secondPass = true;
        outcome.stoppedBy = FileError("write", "people2.dat", "No space left on device");
        const QString text = importFailureText(outcome);
        QVERIFY(text.startsWith("There was a problem with your import.\n\n"));
        QVERIFY(text.contains("people2.dat"));
        QVERIFY(text.contains("No space left on device"));
        QVERIFY(text.contains("2048 of the 5000 people in the file were added"));
        outcome.appended = 1;
        QVERIFY(importFailureText(outcome).contains("1 of the 5000 people in the file was added"));
        // With secondPass false and nothing appended, the message says nothing about people added.
        outcome.secondPass = false;
        outcome.appended = 0;
        QVERIFY(!importFailureText(outcome).contains("added"));
        // Each number is preceded by a space with no padding to a width, so seven digits keep the
        // same spacing as one.
        QCOMPARE(importedText(3, 3), QStringLiteral("Records  3/ 3 imported."));
        QCOMPARE(importedText(1234567, 1234567),
                 QStringLiteral("Records  1234567/ 1234567 imported."));
    }

    void activationResetsButClosingABoxDoesNot() {
        Session session;
        ScriptedDialogs dialogs;
        ImportWindow* w = openImport();
        filename(w)->setText("in.txt");
        tick(w, {1, 11});
        // There is no in.txt, so the import fails and the boxes keep their values.
        press(w, "Command1");  // a failure message: the boxes stay
        QCOMPARE(filename(w)->text(), QStringLiteral("in.txt"));
        // Activating the chooser and then the import window counts as a new activation. It clears
        // the name and all 11 boxes.
        QVERIFY(activate(visibleWindow<ImportExportWindow>("frmImportExport")));
        QVERIFY(activate(w));
        QCOMPARE(filename(w)->text(), QString());
        for (int n = 1; n <= 11; ++n) QVERIFY(!check(w, n)->isChecked());
    }

    void browseCopiesTheChosenNameAndACancelKeepsTheBox() {
        Session session;
        ScriptedDialogs dialogs;
        ImportWindow* w = openImport();
        filename(w)->setText("typed.txt");
        // An empty answer queue plays a cancelled dialog. A cancel never changes the box, whether
        // before or after an earlier choice.
        press(w, "cmdBrowse");  // cancelled, nothing chosen yet
        QCOMPARE(filename(w)->text(), QStringLiteral("typed.txt"));
        dialogs.fileAnswers.push_back("chosen.txt");
        press(w, "cmdBrowse");
        QCOMPARE(filename(w)->text(), QStringLiteral("chosen.txt"));
        filename(w)->setText("other.txt");
        press(w, "cmdBrowse");  // cancelled after a choice
        QCOMPARE(filename(w)->text(), QStringLiteral("other.txt"));
        QCOMPARE(dialogs.shown.back().kind, QStringLiteral("open"));
        QVERIFY(dialogs.messages().isEmpty());
    }

    void utf8AndWindows1252FilesKeepTheirLetters_data() {
        // The same people in both encodings, one of them (line 2) with a
        // letter the code page lacks and one (line 3) with a city longer
        // than its field.
        QTest::addColumn<QByteArray>("file");
        const QString text = QStringLiteral(
            "\"\u00C7elik\",\"Jos\u00E9\",\"K\u00F6ln\"\r\n"
            "\"Nowak\",\"\u0141ukasz\",\"\u0141\u00F3d\u017A\"\r\n"
            "\"M\u00FCller\",\"J\u00FCrgen\",\"Garmisch-Partenkirchen im Landkreis\"\r\n"
            "\"\u0160imek\",\"\u017Dofia\",\"Br\u00FCnn\"\r\n");
        QTest::newRow("UTF-8") << text.toUtf8();
        // EF BB BF is the UTF-8 byte order mark, which the import must skip rather than read into
        // the first last name.
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        // Windows-1252 has no Ł nor ź: the same file without them.
        QString plain = text;
        plain.replace(QChar(0x0141), QLatin1Char('L')).replace(QChar(0x017A), QLatin1Char('z'));
        QByteArray cp1252;
        // After Ł and ź are replaced, Š and Ž take their Windows-1252 bytes 0x8A and 0x8E. Every
        // other letter is in Latin-1, whose code is also its Windows-1252 byte.
        for (const QChar c : plain)
            cp1252 += c == QChar(0x0160)   ? '\x8A'
                      : c == QChar(0x017D) ? '\x8E'
                                           : static_cast<char>(c.unicode());
        QTest::newRow("Windows-1252") << cp1252;
    }

    void utf8AndWindows1252FilesKeepTheirLetters() {
        QFETCH(QByteArray, file);
        Session session;
        ScriptedDialogs dialogs;
        session.write("in.txt", file);
        ImportWindow* w = openImport();
        filename(w)->setText("in.txt");
        tick(w, {1, 2, 6});
        press(w, "Command1");
        const bool utf8 = QString::fromUtf8(file).contains(QChar(0x0141));
        const QString lead = QStringLiteral("Records  4/ 4 imported.\n\n");
        // Ł and ź, which the code page lacks, are stored as L and z: as the
        // Windows-1252 file gives them.
        QCOMPARE(dialogs.messages(),
                 QStringList{lead + (utf8 ? QStringLiteral(
                                                "2 people were changed to fit the database: "
                                                "letters it cannot hold became the nearest "
                                                "letters it has (or \"?\"), or values "
                                                "longer than their field were cut. The first is "
                                                "on line 2 of the file: \"Nowak, Lukasz\".")
                                          : QStringLiteral(
                                                "1 person was changed to fit the database: "
                                                "letters it cannot hold became the nearest "
                                                "letters it has (or \"?\"), or values "
                                                "longer than their field were cut. It is on line "
                                                "3 of the file: \"M\u00FCller, J\u00FCrgen\"."))});
        RecordFile db = openPeople(systemFiles(), "people2.dat", File::Mode::Read);
        const auto field = [&](int n, PersonField f) {
            return toQString(trimmed(readPerson(db, n).field(f)));
        };
        QCOMPARE(field(1, PersonField::LastName), QStringLiteral("\u00C7elik"));
        QCOMPARE(field(1, PersonField::City), QStringLiteral("K\u00F6ln"));
        QCOMPARE(field(2, PersonField::FirstName), QStringLiteral("Lukasz"));
        QCOMPARE(field(2, PersonField::City), QStringLiteral("L\u00F3dz"));
        // The city is cut to its field's length, and the trailing space is trimmed away.
        QCOMPARE(field(3, PersonField::City), QStringLiteral("Garmisch-Partenkirchen im"));
        QCOMPARE(field(4, PersonField::LastName), QStringLiteral("\u0160imek"));
        QCOMPARE(field(4, PersonField::FirstName), QStringLiteral("\u017Dofia"));
    }

    void aSpreadsheetsColumnNamesAreOfferedAndSkipped_data() {
        // A spreadsheet's export: a line of column names, then the people,
        // one of them with a letter outside ASCII.
        QTest::addColumn<QByteArray>("file");
        const QString text = QStringLiteral(
            "Last Name,First Name,City,Member No\r\n"
            "Doe,Jane,Springfield,A17\r\n"
            "M\u00FCller,J\u00FCrgen,K\u00F6ln,B2\r\n");
        QTest::newRow("UTF-8") << text.toUtf8();
        // Every non-ASCII letter here is in Latin-1, so toLatin1 gives the same bytes as
        // Windows-1252.
        QTest::newRow("Windows-1252") << text.toLatin1();
    }

    void aSpreadsheetsColumnNamesAreOfferedAndSkipped() {
        QFETCH(QByteArray, file);
        Session session;
        ScriptedDialogs dialogs;
        session.write("members.csv", file);
        session.write("plain.txt", kFourByThree);
        ImportWindow* w = openImport();
        auto* names = w->findChild<QCheckBox*>("chkColumnNames");
        auto* note = w->findChild<QLabel*>("lblColumnNames");
        auto* order = w->findChild<QLabel*>("lblValueOrder");
        QVERIFY(names && note && order);
        QVERIFY(!names->isChecked());  // off until a file's first line names the fields
        QVERIFY(note->text().isEmpty());
        // The ampersand gives the check box a mnemonic on "f".
        QCOMPARE(names->text(), QStringLiteral("the &first line holds column names"));

        dialogs.fileAnswers.push_back(session.path("members.csv"));
        press(w, "cmdBrowse");
        // Choosing a file through Browse reads its first line. Because that line names fields, the
        // box is ticked and the note quotes the names.
        QVERIFY(names->isChecked());
        QVERIFY2(note->text().contains(QStringLiteral("(Last Name, First Name, City, Member No)")),
                 qPrintable(note->text()));
        tick(w, {11, 6, 1, 2});
        // The order label lists the ticked fields by field number, not in the order they were
        // ticked, numbered from 1.
        QCOMPARE(order->text(), QStringLiteral("Values are taken in this order:\n1. Last Name\n"
                                               "2. First Name\n3. City\n4. Code"));
        press(w, "Command1");
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Records  2/ 2 imported.\n\nThe first line, holding "
                                            "column names, was not imported.")});
        RecordFile db = openPeople(systemFiles(), "people2.dat", File::Mode::Read);
        QCOMPARE(db.wholeRecords(), 2);
        QCOMPARE(toQString(trimmed(readPerson(db, 1).field(PersonField::LastName))),
                 QStringLiteral("Doe"));
        QCOMPARE(toQString(trimmed(readPerson(db, 2).field(PersonField::City))),
                 QStringLiteral("K\u00F6ln"));
        // The fourth column fills Code, the fourth ticked field in field-number order.
        QCOMPARE(toQString(trimmed(readPerson(db, 2).field(PersonField::Code))),
                 QStringLiteral("B2"));
    }

    void theSuggestionFollowsTheFileAndTheUsersChoiceStands() {
        Session session;
        ScriptedDialogs dialogs;
        session.write("members.csv", "Last Name,First Name\r\nDoe,Jane\r\n");
        session.write("plain.txt", kFourByThree);
        ImportWindow* w = openImport();
        auto* names = w->findChild<QCheckBox*>("chkColumnNames");
        auto* note = w->findChild<QLabel*>("lblColumnNames");
        // A typed name is looked at when the typing is done.
        filename(w)->setText("members.csv");
        // setText does not emit editingFinished, so it is emitted by hand to make the window look
        // at the typed file.
        emit filename(w)->editingFinished();
        QVERIFY(names->isChecked());
        // Another file without names takes the suggested tick back.
        filename(w)->setText("plain.txt");
        emit filename(w)->editingFinished();
        QVERIFY(!names->isChecked());
        QVERIFY(note->text().isEmpty());
        // The user's own tick stays whatever the file.
        names->click();
        filename(w)->setText("members.csv");
        emit filename(w)->editingFinished();
        filename(w)->setText("plain.txt");
        emit filename(w)->editingFinished();
        QVERIFY(names->isChecked());
        // Unticked, the names line is a person, as before.
        names->click();
        filename(w)->setText("members.csv");
        emit filename(w)->editingFinished();
        // Three clicks in all leave the box unticked by the user, so the names line is imported as
        // a person: 2 of 2.
        names->click();
        QVERIFY(!names->isChecked());
        QVERIFY(note->text().isEmpty());
        tick(w, {1, 2});
        press(w, "Command1");
        QCOMPARE(dialogs.messages(), QStringList{"Records  2/ 2 imported."});
        // Becoming active again resets the box with the others.
        w = openImport();
        w->findChild<QCheckBox*>("chkColumnNames")->setChecked(true);
        QVERIFY(activate(visibleWindow<ImportExportWindow>("frmImportExport")));
        QVERIFY(activate(w));
        QVERIFY(!w->findChild<QCheckBox*>("chkColumnNames")->isChecked());
    }

    void aFileOfNoWholeNumberOfPeopleNamesTheLine() {
        Session session;
        ScriptedDialogs dialogs;
        session.write("in.txt", "\"Doe\",\"Jane\",\"X\"\r\n\"Roe\",\"Rick\"\r\n\"Poe\",\"Ed\",\"Y\"\r\n");
        ImportWindow* w = openImport();
        filename(w)->setText("in.txt");
        tick(w, {1, 2, 6});
        press(w, "Command1");
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().front().contains(
                     QStringLiteral("It first goes wrong on line 2, which holds 2 values")),
                 qPrintable(dialogs.messages().front()));
        QCOMPARE(records(session), 0);
    }

    void theDatabaseItselfIsRefusedByName() {
        Session session;
        ScriptedDialogs dialogs;
        writePeople(session.filePath("people2.dat"), numberedPeople(3));
        const QByteArray before = session.read("people2.dat");
        ImportWindow* w = openImport();
        // The full path of the current database is given as the source. The import is refused by
        // name, and the database bytes stay exactly as they were.
        filename(w)->setText(session.path("people2.dat"));
        tick(w, {1});
        press(w, "Command1");
        QCOMPARE(dialogs.messages().size(), 1);
        const QString text = dialogs.messages()[0];
        QVERIFY2(text.startsWith("There was a problem with your import.\n"), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(session.path("people2.dat"))),
                 qPrintable(text));
        QVERIFY2(text.contains("It is the current database"), qPrintable(text));
        QCOMPARE(session.read("people2.dat"), before);
        QVERIFY(w->isVisible());
    }

    void aLongImportCanBeCancelledKeepingThePeopleAdded() {
        Session session;
        ScriptedDialogs dialogs;
        session.write("in.txt", thousandCodes());
        ImportWindow* w = openImport();
        filename(w)->setText("in.txt");
        tick(w, {1});
        // The scripted progress dialog reports Cancel after 300 people.
        dialogs.cancelProgressAfter = 300;  // the user presses Cancel
        press(w, "Command1");
        QCOMPARE(dialogs.messages(),
                 QStringList{"Records  300/ 1000 imported.\n\nThe import was cancelled; the people "
                             "imported before that remain in the database."});
        QCOMPARE(records(session), 300);
        // After a cancel, exactly 300 whole records remain, and the current person is the 300th.
        QCOMPARE(session.read("people2.dat").size(), 300 * static_cast<int>(kPersonRecordSize));
        QCOMPARE(appState().currentPerson,
                 readPerson(openPeople(systemFiles(), "people2.dat"), 300));
        QVERIFY(w->isVisible());
    }

    void barMovesAsThePeopleGo() {
        // Fewer people than one batch write: the bar still moves in steps.
        Session session;
        ScriptedDialogs dialogs;
        session.write("in.txt", thousandCodes());
        ImportWindow* w = openImport();
        auto* bar = w->findChild<QProgressBar*>("ImportProgress");
        QList<int> values;
        // Records each value the bar takes on its way to full.
        connect(bar, &QProgressBar::valueChanged, this, [&values](int v) { values << v; });
        PaintCounter counter;
        bar->installEventFilter(&counter);
        filename(w)->setText("in.txt");
        tick(w, {1});
        press(w, "Command1");
        QCOMPARE(dialogs.messages(), QStringList{"Records  1000/ 1000 imported."});
        // Many visible steps on the way to the full bar, each repainted once.
        QVERIFY2(values.size() >= 20, qPrintable(QString::number(values.size())));
        // The bar never moves back, reaches 1000, and takes at least 20 steps.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(values.last(), 1000);
        // At most about one repaint per pixel of bar width, plus a few.
        QVERIFY2(counter.paints <= bar->width() + 4, qPrintable(QString::number(counter.paints)));
    }

    void barRepaintsOnlyWhenItsFillMoves() {
        QProgressBar bar;
        bar.setTextVisible(false);
        bar.resize(180, 20);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        PaintCounter counter;
        bar.installEventFilter(&counter);
        ProgressBarDriver driver(&bar);
        const qint64 total = 1000000;
        driver.start(total);
        // A million advances must repaint only when the fill moves: no more than twice the width
        // plus four paints, and at least 10.
        for (qint64 done = 1; done <= total; ++done) driver.advance(done);
        QCOMPARE(bar.value(), bar.maximum());
        QVERIFY2(counter.paints <= 2 * bar.width() + 4,
                 qPrintable(QString::number(counter.paints)));
        QVERIFY(counter.paints >= 10);  // it does move
        // Counts past the int range still fill the bar.
        driver.start(qint64(1) << 40);
        driver.advance(qint64(1) << 39);
        QCOMPARE(bar.value(), bar.maximum() / 2);
    }
};

RAFFOLO_TEST_MAIN(ImportWindowTest)
#include "tst_importwindow.moc"
