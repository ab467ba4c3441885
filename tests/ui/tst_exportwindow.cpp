// The export window: names and captions, refusals in order, ExportFileName
// and Text1 with Browse, activation only while there is a current record,
// the export itself and a failing one.

#include <QDir>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "scripteddialogs.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/exportwindow.h"
#include "ui/importexportwindow.h"
#include "ui/importwindow.h"
#include "ui/session.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// A fresh working folder whose database "people2.dat" holds Doe, Roe (omitted)
// and Poe, with the first record current.
struct Session : FreshSession {
    // Appends the three people in this order, so record 1 is Doe, 2 is Roe and 3 is Poe. The tests
    // below read a current record of 0 as "no records" and any other value as a database with
    // records.
    Session() {
        appState().databasePath = "people2.dat";
        RecordFile file = openPeople(systemFiles(), "people2.dat");
        // Each row is last name, first name and the omit flag. Roe's "Y" marks it omitted, yet
        // kTwoColumns still holds Roe, so the export skips no omitted record.
        const char* people[][3] = {{"Doe", "Jane", "N"}, {"Roe", "Rick", "Y"}, {"Poe", "Ed", "N"}};
        for (const auto& p : people) {
            PersonRecord person;
            person.setField(PersonField::LastName, p[0]);
            person.setField(PersonField::FirstName, p[1]);
            person.setField(PersonField::Omit, p[2]);
            file.append(person.data());
        }
        appState().currentRecord = 1;
    }
};

// Expected output with fields 1 and 2 ticked. Each value is wrapped in double quotes, values are
// joined by commas and each line ends in CR LF. The rows follow the record order in the file.
const QByteArray kTwoColumns = "\"Doe\",\"Jane\"\r\n\"Roe\",\"Rick\"\r\n\"Poe\",\"Ed\"\r\n";

}  // namespace

class ExportWindowTest : public WindowTest {
    Q_OBJECT

private:
    // Goes through the import/export chooser's export button, as a user would. It then activates
    // the export window so that its activation logic runs before any test touches it. Returns null
    // if frmExport1 never became visible.
    ExportWindow* openExport() {
        ImportExportWindow::open()->findChild<QPushButton*>("cmdExportData")->click();
        ExportWindow* w = visibleWindow<ExportWindow>("frmExport1");
        if (w) activate(w);
        return w;
    }
    QLineEdit* text1(ExportWindow* w) { return w->findChild<QLineEdit*>("Text1"); }

private slots:
    // Opened with no current record, so activation leaves the designer's initial values in place
    // for the checks below.
    void hasItsControlsAndEscapeDoesNotClose() {
        Session session;
        ScriptedDialogs dialogs;
        appState().currentRecord = 0;
        ExportWindow* w = openExport();
        QCOMPARE(w->objectName(), QStringLiteral("frmExport1"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Export Data"));
        QCOMPARE(text1(w)->text(), QStringLiteral(" "));  // no reset without records
        QCOMPARE(w->findChild<QLabel*>("Label3")->text(), QStringLiteral("Export Raffolo Data"));
        QCOMPARE(w->findChild<QLabel*>("Label4")->buddy(), text1(w));
        QCOMPARE(w->findChild<QPushButton*>("Command1")->text(), QStringLiteral("&Browse"));
        QCOMPARE(w->findChild<QPushButton*>("Command2")->text(), QStringLiteral("&Export"));
        QCOMPARE(w->findChild<QPushButton*>("Command3")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QStringLiteral("0%"));
        QCOMPARE(w->findChild<QLabel*>("Label2")->text(), QStringLiteral("100%"));
        QVERIFY(w->findChild<QProgressBar*>("ExportProgress"));
        QVERIFY(w->findChild<QWidget*>("Shape1") && w->findChild<QWidget*>("Line1"));
        // Field checkboxes are reached by index through check(); index 11 carries the caption
        // "Code".
        QCOMPARE(check(w, 11)->text(), QStringLiteral("Code"));
        // Escape is not tied to Cancel, so the window must still be showing afterwards.
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
    }

    // Each press fixes only the refusal just seen, which pins the order of the three checks. A
    // missing database wins even with a name and a field given, a blank name comes next, and no
    // ticked field comes last.
    void refusesInOrder() {
        Session session;
        ScriptedDialogs dialogs;
        ExportWindow* w = openExport();
        // Cleared only after openExport, because activation with a current record resets Text1 and
        // the checkboxes.
        appState().currentRecord = 0;
        text1(w)->setText("out.txt");
        check(w, 1)->setChecked(true);
        press(w, "Command2");
        QCOMPARE(dialogs.messages().last(),
                 QStringLiteral("There are no records in the database to export."));
        appState().currentRecord = 1;
        check(w, 1)->setChecked(false);
        // A name of spaces only counts as no name at all.
        text1(w)->setText("   ");
        press(w, "Command2");
        QCOMPARE(dialogs.messages().last(),
                 QStringLiteral("You need to supply an export filename."));
        text1(w)->setText("out.txt");
        press(w, "Command2");
        QCOMPARE(dialogs.messages().last(),
                 QStringLiteral("You have not selected any fields to export."));
        // Exactly one message per refused press, and no other dialog in between.
        QCOMPARE(dialogs.messages().size(), 3);
        // The typed name is kept although the export was refused.
        QCOMPARE(appState().exportFileName, std::string("out.txt"));
        QVERIFY(!QFile::exists(session.path("out.txt")));
        QVERIFY(w->isVisible());
    }

    void exportsEveryRecordAndHidesTheChooser() {
        Session session;
        ScriptedDialogs dialogs;
        // Puts 4000 bytes in out.txt beforehand. The exact comparison below then shows the export
        // replaces the old contents rather than writing over their start.
        session.write("out.txt", QByteArray(4000, 'z'));
        ExportWindow* w = openExport();
        // QPointer turns null once the window is deleted, which shows the window is destroyed and
        // not merely hidden.
        QPointer<ExportWindow> guard(w);
        auto* bar = w->findChild<QProgressBar*>("ExportProgress");
        bool barFull = false;
        // Runs when the completion message is shown. It records whether the bar stood at 3 of 3 at
        // that moment, one step per record for the three people.
        dialogs.onShown = [&](const ScriptedDialogs::Shown&) {
            barFull = bar->value() == 3 && bar->maximum() == 3;
        };
        text1(w)->setText("out.txt");
        // Field 2 is ticked before field 1, yet kTwoColumns puts the last name first, so column
        // order follows the field number and not the order of ticking.
        check(w, 2)->setChecked(true);
        check(w, 1)->setChecked(true);
        press(w, "Command2");
        // The specified words, and under them where the file went.
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Export Complete!\n") +
                                                 QDir::toNativeSeparators(session.path("out.txt"))});
        QVERIFY(barFull);
        QCOMPARE(session.read("out.txt"), kTwoColumns);
        // After the export the current person is the last record read, Poe. Only the first three
        // characters are compared, so nothing after the name affects the result.
        QCOMPARE(std::string(appState().currentPerson.field(PersonField::LastName)).substr(0, 3),
                 std::string("Poe"));
        // Runs the pending deleteLater so that the guard can observe the deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        QVERIFY(!visibleWindow("frmImportExport"));
    }

    void barMovesAsThePeopleGo() {
        // Fewer people than one batch read: the bar still moves in steps.
        Session session;
        ScriptedDialogs dialogs;
        // Replaces the three-person database with 1000 numbered people.
        writePeople(session.filePath("people2.dat"), numberedPeople(1000));
        ExportWindow* w = openExport();
        auto* bar = w->findChild<QProgressBar*>("ExportProgress");
        QList<int> values;
        // valueChanged fires only on a real change, so each entry in values is a distinct step.
        connect(bar, &QProgressBar::valueChanged, this, [&values](int v) { values << v; });
        text1(w)->setText("out.txt");
        check(w, 1)->setChecked(true);
        press(w, "Command2");
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Export Complete!\n") +
                                                 QDir::toNativeSeparators(session.path("out.txt"))});
        // At least 20 steps for 1000 people means the bar advances during the export instead of
        // jumping straight to the end.
        QVERIFY2(values.size() >= 20, qPrintable(QString::number(values.size())));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        // The last value equals the record count, so the bar finishes full.
        QCOMPARE(values.last(), 1000);
    }

    void browseThenEraseOrRetype() {
        Session session;
        ScriptedDialogs dialogs;
        ExportWindow* w = openExport();
        check(w, 1)->setChecked(true);
        check(w, 2)->setChecked(true);
        // Scripted answer for the next file dialog.
        dialogs.fileAnswers.push_back(session.path("browsed.txt"));
        press(w, "Command1");
        QCOMPARE(text1(w)->text(), session.path("browsed.txt"));
        QCOMPARE(dialogs.shown.back().kind, QStringLiteral("save"));
        // A name typed after browsing takes precedence. The export goes to typed.txt and
        // browsed.txt is never created.
        text1(w)->setText("typed.txt");
        press(w, "Command2");
        QCOMPARE(session.read("typed.txt"), kTwoColumns);
        QVERIFY(!QFile::exists(session.path("browsed.txt")));

        w = openExport();  // a fresh window
        check(w, 1)->setChecked(true);
        check(w, 2)->setChecked(true);
        dialogs.fileAnswers.push_back(session.path("browsed.txt"));
        press(w, "Command1");
        // With Text1 emptied after a browse, the export still goes to the browsed file.
        text1(w)->clear();
        press(w, "Command2");
        QCOMPARE(session.read("browsed.txt"), kTwoColumns);
    }

    void cancelledBrowseKeepsTheNames() {
        Session session;
        ScriptedDialogs dialogs;
        ExportWindow* w = openExport();
        // Preset so it can be shown that a cancelled browse does not overwrite it.
        appState().exportFileName = "earlier.txt";
        text1(w)->setText("typed.txt");
        // No answer is queued, so the scripted dialog cancels.
        press(w, "Command1");  // cancelled before any choice
        QCOMPARE(text1(w)->text(), QStringLiteral("typed.txt"));
        QCOMPARE(appState().exportFileName, std::string("earlier.txt"));
        dialogs.fileAnswers.push_back("a.txt");
        press(w, "Command1");
        // A chosen file is stored in exportFileName.
        QCOMPARE(appState().exportFileName, std::string("a.txt"));
        text1(w)->setText("b.txt");
        press(w, "Command1");  // cancelled after a choice
        QCOMPARE(text1(w)->text(), QStringLiteral("b.txt"));
        // A second cancel keeps both the typed text and the earlier choice.
        QCOMPARE(appState().exportFileName, std::string("a.txt"));
        // Browsing, chosen or cancelled, shows no message.
        QVERIFY(dialogs.messages().isEmpty());
    }

    void valuesASpreadsheetWouldRunAreWrittenAndCounted_data() {
        QTest::addColumn<QStringList>("lastNames");
        QTest::addColumn<QString>("note");  // under the closing message and the file
        // "a=b" and "x-1" contain the characters but do not start with them, so no note is added.
        QTest::newRow("none") << QStringList{"Doe", "a=b", "x-1"}
                              << QString();
        // Leading spaces are skipped before the first character is tested, so "  @SUM(A1)" counts.
        // It is written trimmed, as the expected bytes show.
        QTest::newRow("one") << QStringList{"Doe", "  @SUM(A1)"}
                             << QStringLiteral("\n\n1 value begins with = + - or "
                                               "@; a spreadsheet may read it as a formula.");
        // All three names count, and the note switches to plural wording.
        QTest::newRow("three") << QStringList{"=1+2", "+33", "-5"}
                               << QStringLiteral("\n\n3 values begin with = + - "
                                                 "or @; a spreadsheet may read them as formulas.");
    }

    void valuesASpreadsheetWouldRunAreWrittenAndCounted() {
        QFETCH(QStringList, lastNames);
        QFETCH(QString, note);
        Session session;
        ScriptedDialogs dialogs;
        std::vector<PersonRecord> people;
        QByteArray expected;
        for (const QString& name : lastNames) {
            PersonRecord p;
            p.setField(PersonField::LastName, name.toStdString());
            p.setField(PersonField::FirstName, "Ann");
            people.push_back(p);
            // Only trimming and quoting are applied. No name is escaped or altered because it
            // looks like a formula.
            expected += "\"" + name.trimmed().toLatin1() + "\",\"Ann\"\r\n";
        }
        writePeople(session.filePath("people2.dat"), people);
        // writePeople replaced the database, so a current record is set again so that the export
        // is not refused.
        appState().currentRecord = 1;
        ExportWindow* w = openExport();
        text1(w)->setText("out.txt");
        check(w, 1)->setChecked(true);
        check(w, 2)->setChecked(true);
        press(w, "Command2");
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Export Complete!\n") +
                             QDir::toNativeSeparators(session.path("out.txt")) + note});
        QCOMPARE(session.read("out.txt"), expected);  // the bytes as they are
    }

    void activationResetsOnlyWithACurrentRecord() {
        Session session;
        ScriptedDialogs dialogs;
        ExportWindow* w = openExport();
        text1(w)->setText("x.txt");
        // Set together with Text1 so that the reset of both can be seen.
        appState().exportFileName = "x.txt";
        check(w, 3)->setChecked(true);
        // With no current record, switching to the chooser and back must keep the typed name and
        // the tick.
        appState().currentRecord = 0;
        QVERIFY(activate(visibleWindow<ImportExportWindow>("frmImportExport")));
        QVERIFY(activate(w));
        QCOMPARE(text1(w)->text(), QStringLiteral("x.txt"));
        QVERIFY(check(w, 3)->isChecked());
        // With a current record, the same switch clears Text1, exportFileName and the checkboxes.
        appState().currentRecord = 2;
        QVERIFY(activate(visibleWindow<ImportExportWindow>("frmImportExport")));
        QVERIFY(activate(w));
        QCOMPARE(text1(w)->text(), QString());
        QCOMPARE(appState().exportFileName, std::string());
        QVERIFY(!check(w, 3)->isChecked());
    }

    void failureIsReportedAndTheWindowStays() {
        Session session;
        ScriptedDialogs dialogs;
        ExportWindow* w = openExport();
        // The folder "missing" does not exist in the working folder, so opening the output fails.
        // The message repeats the path.
        text1(w)->setText("missing/out.txt");
        check(w, 1)->setChecked(true);
        press(w, "Command2");
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages()[0].contains("missing/out.txt"));
        QVERIFY(w->isVisible());
        // A failed export keeps the ticked fields and both windows open.
        QVERIFY(check(w, 1)->isChecked());
        QVERIFY(visibleWindow("frmImportExport"));
        // Exporting over the database itself is refused; it stays whole.
        const QByteArray before = session.read("people2.dat");
        text1(w)->setText("people2.dat");
        press(w, "Command2");
        // A second, separate message explains the refusal.
        QVERIFY(dialogs.messages()[1].contains("current database"));
        QCOMPARE(session.read("people2.dat"), before);
    }
};

RAFFOLO_TEST_MAIN(ExportWindowTest)
#include "tst_exportwindow.moc"
