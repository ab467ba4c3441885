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
#include "store/datetext.h"
#include "store/recordfile.h"
#include "testmain.h"
#include "ui/activationtracker.h"
#include "ui/mainwindow.h"
#include "ui/resultlistmodel.h"
#include "ui/session.h"
#include "ui/text.h"
#include "windowtesting.h"

using namespace raffolo;
using raffolo::testing::activate;
using raffolo::testing::FreshSession;

namespace {

PersonRecord person(const char* last, std::int32_t times = 0, const char* omit = "N") {
    PersonRecord p;
    p.setField(PersonField::LastName, last);
    p.setField(PersonField::FirstName, "Ann");
    p.setTimesPicked(times);
    p.setField(PersonField::Omit, omit);
    return p;
}

void writePeople(const std::string& path, std::initializer_list<PersonRecord> people) {
    RecordFile file = openPeople(systemFiles(), path, File::Mode::Replace);
    for (const PersonRecord& p : people) file.append(p.data());
    file.close();
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QLineEdit* box(MainWindow& w, const char* name) {
        return w.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    QPushButton* button(MainWindow& w, const char* name) {
        return w.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString count(MainWindow& w) { return w.findChild<QLabel*>("Label16")->text(); }

private slots:
    void showsEveryControlWithItsNameCaptionAndTooltip() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Raffolo 2.60"));
        QCOMPARE(w.objectName(), QStringLiteral("frmBegin"));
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
            QPushButton* found = button(w, b.name);
            QVERIFY2(found, b.name);
            QCOMPARE(found->text(), QString::fromLatin1(b.caption));
            QCOMPARE(found->toolTip(), QString::fromLatin1(b.tooltip));
            QVERIFY2(!found->accessibleName().isEmpty(), b.name);
        }
        const char* boxes[] = {"txtCode",       "txtLastName",    "txtFirstName", "txtMI",
                               "txtAddress1",   "txtAddress2",    "txtCity",      "txtState",
                               "txtZip",        "txtEmail",       "txtPhone",     "txtDateEntered",
                               "txtLastPicked", "txtTimesPicked", "txtOmit"};
        for (const char* name : boxes) {
            QVERIFY2(box(w, name), name);
            QVERIFY2(!box(w, name)->accessibleName().isEmpty(), name);
        }
        QCOMPARE(box(w, "txtLastName")->accessibleName(), QStringLiteral("Last Name"));
        QVERIFY(w.findChild<QPlainTextEdit*>("txtNotes"));
        QVERIFY(w.findChild<QListView*>("List1"));
        // Every caption fits its button at the layout's scale.
        for (const auto& b : buttons) {
            QPushButton* found = button(w, b.name);
            QString text = found->text();
            text.remove('&');
            QVERIFY2(found->fontMetrics().horizontalAdvance(text) < found->width(), b.name);
        }
    }

    void firstStartCreatesAnEmptyDefaultDatabase() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        QVERIFY(activate(&w));
        QCOMPARE(count(w), QStringLiteral("0"));
        QCOMPARE(appState().currentRecord, 0);
        QCOMPARE(appState().databasePath, std::string("people2.dat"));
        QVERIFY(QFile::exists(session.path("people2.dat")));
        QCOMPARE(session.read("people2.dat").size(), 0);
        QCOMPARE(box(w, "txtOmit")->text(), QStringLiteral("N"));
        // The activation's reset writes the system's short date, not mm-dd-yyyy.
        QCOMPARE(box(w, "txtDateEntered")->text(), QString::fromStdString(systemDateText()));
        QCOMPARE(box(w, "txtCode")->text(), QString());
        QTRY_VERIFY(button(w, "cmdNew")->hasFocus());
        QVERIFY(dialogs.shown.empty());
    }

    void activationRunsOnReturnFromAnotherProgramWindowOnly() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session.filePath("people2.dat"), {person("Lee"), person("Roe")});
        MainWindow w;
        QVERIFY(activate(&w));
        QCOMPARE(count(w), QStringLiteral("2"));
        QCOMPARE(appState().currentRecord, 1);

        const QAbstractItemModel* list = w.findChild<QListView*>("List1")->model();
        w.resultsModel()->append({"a result"});
        // A window that is not one of the program's tracked windows (like a
        // message box) does not count.
        QWidget untracked;
        QVERIFY(activate(&untracked));
        QVERIFY(activate(&w));
        QCOMPARE(list->rowCount(), 1);

        // Coming back from another window of the program runs it.
        QWidget other;
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&w));
        QCOMPARE(list->rowCount(), 0);
    }

    void browsingStaysInsideTheFileAndShowsFullWidthFields() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session.filePath("people2.dat"),
                    {person("Smith", 2), person("B"), person("C"), person("D"), person("E", -3)});
        MainWindow w;
        QVERIFY(activate(&w));
        QTest::mouseClick(button(w, "cmdBack2"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 1);
        QCOMPARE(box(w, "txtLastName")->text(), QStringLiteral("Smith") + QString(20, ' '));
        QCOMPARE(box(w, "txtTimesPicked")->text(), QStringLiteral(" 2"));
        QTest::mouseClick(button(w, "cmdFront1"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 5);
        QCOMPARE(box(w, "txtTimesPicked")->text(), QStringLiteral("-3"));
        QTest::mouseClick(button(w, "cmdFront2"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 5);
        QTest::mouseClick(button(w, "cmdBack2"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 4);
        QTest::mouseClick(button(w, "cmdBack1"), Qt::LeftButton);
        QCOMPARE(appState().currentRecord, 1);
        QCOMPARE(count(w), QStringLiteral("5"));
    }

    void browsingDoesNothingWithoutRecords() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        QVERIFY(activate(&w));
        box(w, "txtLastName")->setText(QStringLiteral("typed"));
        for (const char* name : {"cmdBack1", "cmdBack2", "cmdFront2", "cmdFront1"})
            QTest::mouseClick(button(w, name), Qt::LeftButton);
        QCOMPARE(box(w, "txtLastName")->text(), QStringLiteral("typed"));
        QVERIFY(dialogs.shown.empty());
    }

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
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        box(w, "txtOmit")->setText(QStringLiteral("Q"));  // a change away from the start text
        box(w, "txtOmit")->setText(typed);
        QCOMPARE(box(w, "txtOmit")->text(), shown);
    }

    void omitRuleRunsOnTyping() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        QVERIFY(activate(&w));
        QLineEdit* omit = box(w, "txtOmit");
        omit->setFocus();
        omit->selectAll();
        QTest::keyClick(omit, Qt::Key_Y);
        QCOMPARE(omit->text(), QStringLiteral("Y"));
        QTest::keyClick(omit, Qt::Key_Backspace);
        QCOMPARE(omit->text(), QStringLiteral("N"));
        omit->end(false);
        QTest::keyClick(omit, Qt::Key_Z);
        QCOMPARE(omit->text(), QStringLiteral("N"));
    }

    void editModeActivationShowsTheRecordWithPlainCount() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session.filePath("people2.dat"), {person("A"), person("Lee", 2)});
        MainWindow w;
        QVERIFY(activate(&w));
        appState().editMode = 1;
        appState().currentRecord = 2;
        QWidget other;
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&w));
        QCOMPARE(dialogs.messages(), QStringList{"You are entering edit mode!"});
        QCOMPARE(box(w, "txtLastName")->text(), QStringLiteral("Lee") + QString(22, ' '));
        QCOMPARE(box(w, "txtTimesPicked")->text(), QStringLiteral("2"));
        QCOMPARE(appState().editMode, 1);

        // Each return announces edit mode again and reloads the record,
        // discarding what was typed meanwhile.
        box(w, "txtLastName")->setText(QStringLiteral("typed"));
        QVERIFY(activate(&other));
        QVERIFY(activate(&w));
        QCOMPARE(dialogs.messages(),
                 (QStringList{"You are entering edit mode!", "You are entering edit mode!"}));
        QCOMPARE(box(w, "txtLastName")->text(), QStringLiteral("Lee") + QString(22, ' '));
        QCOMPARE(appState().currentRecord, 2);
    }

    void editModeOnAMissingRecordShowsAnEmptyFormAndSaysSo_data() {
        QTest::addColumn<int>("record");
        QTest::newRow("record 0") << 0;
        QTest::newRow("beyond the last") << 3;
    }

    void editModeOnAMissingRecordShowsAnEmptyFormAndSaysSo() {
        QFETCH(int, record);
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session.filePath("people2.dat"), {person("A"), person("B")});
        const QByteArray before = session.read("people2.dat");
        appState().editMode = 1;
        appState().currentRecord = record;
        MainWindow w;
        QVERIFY(activate(&w));
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains("no longer in the database"));
        QCOMPARE(box(w, "txtLastName")->text(), QString());
        QCOMPARE(session.read("people2.dat"), before);

        // Saving then adds the typed person at the end instead of writing outside the file.
        box(w, "txtLastName")->setText(QStringLiteral("New"));
        QTest::mouseClick(button(w, "cmdUpdate1"), Qt::LeftButton);
        QCOMPARE(dialogs.messages().last(), QStringLiteral("Record has been added!"));
        const QByteArray after = session.read("people2.dat");
        QCOMPARE(after.size(), 3 * 520);
        QCOMPARE(after.left(1040), before);
        QCOMPARE(after.mid(1040 + 16, 3), QByteArray("New"));
        QCOMPARE(appState().editMode, 0);
        QCOMPARE(appState().currentRecord, 3);
    }

    void boxesShowTheirFieldsFromTheFirstCharacter() {
        FreshSession session;
        ScriptedDialogs dialogs;
        PersonRecord p = person("Vandenberghe-Montgomery");
        p.setField(PersonField::FirstName, "Robert \"Bob\"");
        p.setField(PersonField::Code, "ABCDEFGHIJKLMNOP");
        p.setField(PersonField::City, "J\xFCrgenstadt an der Ruhr");
        p.setField(PersonField::Notes, "Line one\r\nline two");
        p.setField(PersonField::DateEntered, "12/13/2026");
        p.setField(PersonField::LastPicked, "12/14/2026");
        writePeople(session.filePath("people2.dat"), {p, person("Lee")});
        MainWindow w;
        QVERIFY(activate(&w));
        const char* names[] = {"txtCode",       "txtLastName",    "txtFirstName", "txtMI",
                               "txtAddress1",   "txtAddress2",    "txtCity",      "txtState",
                               "txtZip",        "txtEmail",       "txtPhone",     "txtDateEntered",
                               "txtLastPicked", "txtTimesPicked", "txtOmit"};
        auto checkAtStart = [&](const char* when) {
            for (const char* name : names)
                QVERIFY2(box(w, name)->cursorPosition() == 0,
                         qPrintable(QStringLiteral("%1 %2").arg(when, name)));
            QCOMPARE(w.findChild<QPlainTextEdit*>("txtNotes")->textCursor().position(), 0);
        };
        checkAtStart("activation");  // the date the activation wrote
        QTest::mouseClick(button(w, "cmdBack1"), Qt::LeftButton);
        checkAtStart("browsing");
        // Still the whole field, trailing spaces included.
        QCOMPARE(box(w, "txtLastName")->text(), QStringLiteral("Vandenberghe-Montgomery  "));
        QCOMPARE(box(w, "txtFirstName")->text(),
                 QStringLiteral("Robert \"Bob\"") + QString(13, ' '));
        QCOMPARE(box(w, "txtCity")->text(), QStringLiteral("J\u00FCrgenstadt an der Ruhr  "));
        // The box is narrower than its field: what it draws is the start.
        QLineEdit* last = box(w, "txtLastName");
        QVERIFY(last->fontMetrics().horizontalAdvance(last->text()) > last->width());
        QTest::mouseClick(button(w, "cmdNew"), Qt::LeftButton);
        checkAtStart("New");
        appState().editMode = 1;
        appState().currentRecord = 1;
        QWidget other;
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&w));
        QCOMPARE(box(w, "txtLastName")->text(), QStringLiteral("Vandenberghe-Montgomery  "));
        checkAtStart("edit mode");
    }

    void recordCountIsSpokenWithItsNumber() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session.filePath("people2.dat"), {person("Lee"), person("Roe")});
        MainWindow w;
        auto* label16 = w.findChild<QLabel*>("Label16");
        // What assistive technology reads for the count.
        auto spoken = [label16] {
            return QAccessible::queryAccessibleInterface(label16)->text(QAccessible::Name);
        };
        QVERIFY(activate(&w));
        QCOMPARE(spoken(), QStringLiteral("Total Records: 2"));
        box(w, "txtLastName")->setText(QStringLiteral("Poe"));
        QTest::mouseClick(button(w, "cmdUpdate1"), Qt::LeftButton);
        QCOMPARE(count(w), QStringLiteral("3"));
        QCOMPARE(spoken(), QStringLiteral("Total Records: 3"));
    }

    void firstShowingActivatesWithoutTheFocus() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session.filePath("people2.dat"), {person("Lee"), person("Roe")});
        MainWindow w;
        // Shown, but the window manager keeps the focus elsewhere: the window
        // gets its showing and no activation (the offscreen platform would
        // activate a window it shows, so the showing is sent alone).
        QVERIFY(QApplication::activeWindow() == nullptr);
        QShowEvent shown;
        QCoreApplication::sendEvent(&w, &shown);
        QTRY_COMPARE(count(w), QStringLiteral("2"));
        QCOMPARE(appState().currentRecord, 1);
        QCOMPARE(box(w, "txtOmit")->text(), QStringLiteral("N"));
        QCOMPARE(box(w, "txtDateEntered")->text(), toQString(systemDateText()));
        // Getting the focus later is no second activation.
        w.resultsModel()->append({"a result"});
        QVERIFY(activate(&w));
        QCOMPARE(w.resultsModel()->rowCount(), 1);
    }

    void systemDateIsTheLocalesShortFormWhenItFitsWhole_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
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
        const std::string text = shortDateText(QLocale(locale), date);
        QCOMPARE(QString::fromStdString(text), expected);
        QVERIFY(text.size() <= 10);
    }

    void unreadableDatabaseIsReportedAndNothingEnds() {
        FreshSession session;
        ScriptedDialogs dialogs;
        QDir(session.path(QString())).mkdir(QStringLiteral("folder.dat"));
        appState().databasePath = session.filePath("folder.dat");
        MainWindow w;
        QVERIFY(activate(&w));
        QCOMPARE(count(w), QStringLiteral("0"));
        QCOMPARE(appState().currentRecord, 0);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains("folder.dat"));
    }
};

RAFFOLO_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
