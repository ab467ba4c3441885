// The main window's pick and report commands: Raffolo, Print Results, Print
// Listing and View History.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "scripteddialogs.h"
#include "store/datetext.h"
#include "store/historyrecord.h"
#include "store/recordfile.h"
#include "testmain.h"
#include "ui/activationtracker.h"
#include "ui/historywindow.h"
#include "ui/mainwindow.h"
#include "ui/resultlistmodel.h"
#include "ui/session.h"
#include "ui/text.h"
#include "windowtesting.h"

using namespace raffolo;
using raffolo::testing::activate;
using raffolo::testing::FreshSession;

namespace {

const QString kResultsObtained = QStringLiteral("Results have been obtained.");

PersonRecord person(int i, const char* omit = "N") {
    PersonRecord p;
    p.setField(PersonField::Code, "C" + std::to_string(i));
    p.setField(PersonField::LastName, "Last" + std::to_string(i));
    p.setField(PersonField::FirstName, "Ann");
    p.setField(PersonField::City, "Dover");
    p.setField(PersonField::State, "DE");
    p.setField(PersonField::Zip, "12345");
    p.setField(PersonField::Omit, omit);
    return p;
}

void writePeople(const FreshSession& session, int count, const char* omit = "N") {
    RecordFile file =
        openPeople(systemFiles(), session.filePath("people2.dat"), File::Mode::Replace);
    for (int i = 1; i <= count; ++i) file.append(person(i, omit).data());
    file.close();
}

// The lines the results list shows, first to last.
QStringList items(MainWindow& w) {
    const QAbstractItemModel* model = w.resultsList()->model();
    QStringList texts;
    for (int i = 0; i < model->rowCount(); ++i) texts << model->index(i, 0).data().toString();
    return texts;
}

}  // namespace

class PickTest : public QObject {
    Q_OBJECT

private:
    static void press(MainWindow& w, const char* name) {
        w.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }

private slots:
    void answersThatPickNobodyOrAreRefused_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("refused");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty, as on cancel") << "" << false;
        QTest::newRow("no number") << "abc" << false;
        QTest::newRow("negative") << "-1" << true;
        QTest::newRow("not whole") << "2.5" << true;
    }
    void answersThatPickNobodyOrAreRefused() {
        QFETCH(QString, answer);
        QFETCH(bool, refused);
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session, 5);
        MainWindow w;
        QVERIFY(activate(&w));
        w.resultsModel()->append({"from the last run"});
        const QByteArray before = session.read("people2.dat");

        dialogs.inputAnswers = {answer};
        press(w, "cmdPick");
        QCOMPARE(dialogs.shown.front().kind, QStringLiteral("input"));
        QCOMPARE(dialogs.shown.front().text,
                 QStringLiteral("Enter number of random picks to generate?"));
        QCOMPARE(dialogs.shown.front().caption, QStringLiteral("RANDOM PICKS!"));
        QCOMPARE(dialogs.shown.front().defaultText, QStringLiteral("0"));
        QCOMPARE(dialogs.messages().size(), refused ? 1 : 0);
        if (refused) QVERIFY(dialogs.messages().front().contains(answer));
        QCOMPARE(items(w), QStringList{"from the last run"});
        QCOMPARE(session.read("people2.dat"), before);
        QVERIFY(!QFile::exists(session.path("history.dat")));
    }

    void picksListsAndRecordsEachPerson() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session, 5);
        MainWindow w;
        QVERIFY(activate(&w));
        const QString codeBox = w.findChild<QLineEdit*>("txtCode")->text();
        const std::int32_t current = appState().currentRecord;

        dialogs.inputAnswers = {"3x"};
        press(w, "cmdPick");
        QCOMPARE(dialogs.messages(), QStringList{kResultsObtained});
        QCOMPARE(items(w).size(), 3);
        const std::vector<HistoryRecord> history =
            readHistory(systemFiles(), session.filePath("history.dat"));
        QCOMPARE(history.size(), std::size_t(3));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(items(w)[i].startsWith(toQString(history[i].codePrefix()).trimmed() + ' '));
            QCOMPARE(toQString(history[i].pickDate()), QString::fromStdString(dateText()));
        }
        // The boxes, the current record and edit mode are left alone.
        QCOMPARE(w.findChild<QLineEdit*>("txtCode")->text(), codeBox);
        QCOMPARE(appState().currentRecord, current);
        QCOMPARE(appState().editMode, std::int16_t(0));

        // A second run starts a fresh list.
        dialogs.clear();
        dialogs.inputAnswers = {"5"};
        press(w, "cmdPick");
        QCOMPARE(items(w).size(), 5);
        QCOMPARE(readHistory(systemFiles(), session.filePath("history.dat")).size(),
                 std::size_t(8));
    }

    void tooManyIsRefusedWithAnEmptyList() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session, 5);
        MainWindow w;
        QVERIFY(activate(&w));
        w.resultsModel()->append({"from the last run"});
        dialogs.inputAnswers = {"6"};
        press(w, "cmdPick");
        QCOMPARE(dialogs.messages(),
                 QStringList{"You cannot pick more than what is in the database."});
        QCOMPARE(items(w).size(), 0);
        QVERIFY(!QFile::exists(session.path("history.dat")));
    }

    void runningOutStopsAndSaysHowManyWerePicked() {
        FreshSession session;
        ScriptedDialogs dialogs;
        {
            RecordFile file =
                openPeople(systemFiles(), session.filePath("people2.dat"), File::Mode::Replace);
            for (int i = 1; i <= 4; ++i) file.append(person(i, i == 2 ? "N" : "Y").data());
            file.close();
        }
        MainWindow w;
        QVERIFY(activate(&w));
        dialogs.inputAnswers = {"3"};
        press(w, "cmdPick");
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().front().startsWith("Only 1 of the 3"));
        QCOMPARE(items(w).size(), 1);
        QVERIFY(items(w)[0].startsWith("C2 "));
        QCOMPARE(readHistory(systemFiles(), session.filePath("history.dat")).size(),
                 std::size_t(1));
    }

    // A long pick shows its progress; cancelling it keeps, lists and
    // records the people picked so far, and says how many.
    void cancellingThePickKeepsWhatWasPicked() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session, 200);
        MainWindow w;
        QVERIFY(activate(&w));
        dialogs.cancelProgressAfter = 30;
        dialogs.inputAnswers = {"150"};
        press(w, "cmdPick");
        QCOMPARE(dialogs.progressUpdates, 30);
        const qsizetype listed = items(w).size();
        QVERIFY(listed > 0 && listed <= 30);
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("The pick was cancelled: %1 of the 150 people asked "
                                            "for have been picked, listed and recorded.")
                                 .arg(listed)});
        QCOMPARE(readHistory(systemFiles(), session.filePath("history.dat")).size(),
                 std::size_t(listed));
        qsizetype stamped = 0;
        RecordFile file =
            openPeople(systemFiles(), session.filePath("people2.dat"), File::Mode::Read);
        for (std::int64_t n = 1; n <= file.wholeRecords(); ++n)
            stamped += readPerson(file, n).timesPicked();
        QCOMPARE(stamped, listed);
    }

    void printResultsWritesTheLastPick() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(session, 4);
        MainWindow w;
        QVERIFY(activate(&w));

        press(w, "cmdResults");
        QCOMPARE(dialogs.messages(), QStringList{"There are no results to print out."});
        QVERIFY(!QFile::exists(session.path("results.txt")));

        dialogs.clear();
        dialogs.inputAnswers = {"3"};
        press(w, "cmdPick");
        press(w, "cmdResults");
        const QByteArray text = session.read("results.txt");
        QCOMPARE(text.count("\r\n"), 7);
        QByteArray expected = "Raffolo 2.00 Random Pick Results For " +
                              QByteArray::fromStdString(dateText()) + "\r\n" + QByteArray(80, '=') +
                              "\r\n\r\n";
        for (const QString& line : items(w)) expected += line.toLatin1() + "\r\n";
        QCOMPARE(text, expected + "\r\n");
        QCOMPARE(dialogs.shown.back().kind, QStringLiteral("editor"));
        QCOMPARE(dialogs.shown.back().text, QStringLiteral("results.txt"));
    }

    // Bytes of every kind, the five Windows-1252 leaves undefined among them,
    // reach the report as the database holds them.
    void printResultsCopiesTheResultLineByteForByte() {
        FreshSession session;
        ScriptedDialogs dialogs;
        PersonRecord p = person(1);
        p.setField(PersonField::LastName, "\x81\x8D\x8F\x90\x9D");
        p.setField(PersonField::FirstName, "Ren\xE9\x80\x9F");
        {
            RecordFile file =
                openPeople(systemFiles(), session.filePath("people2.dat"), File::Mode::Replace);
            file.append(p.data());
            file.close();
        }
        MainWindow w;
        QVERIFY(activate(&w));
        dialogs.inputAnswers = {"1"};
        press(w, "cmdPick");
        press(w, "cmdResults");
        const QByteArray line =
            "C1" + QByteArray(14, ' ') + " Ren\xE9\x80\x9F \x81\x8D\x8F\x90\x9D Dover, DE 12345";
        QVERIFY(session.read("results.txt").contains("\r\n\r\n" + line + "\r\n\r\n"));
    }

    void printListingWritesEveryRecord() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        QVERIFY(activate(&w));
        press(w, "cmdList");
        QCOMPARE(dialogs.messages(), QStringList{"There are no records in the database."});
        QVERIFY(!QFile::exists(session.path("listing.txt")));

        writePeople(session, 2);
        QWidget other;
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&w));
        dialogs.clear();
        dialogs.editorStarts = false;
        press(w, "cmdList");
        const QByteArray text = session.read("listing.txt");
        QCOMPARE(text.count("\r\n"), 6);
        QVERIFY(text.contains("12345     \r\n"));
        QVERIFY(text.startsWith("Raffolo 2.00 Complete Database Listing\r\n"));
        QCOMPARE(dialogs.messages().size(), 1);
        // The report is named by its full path.
        QVERIFY(dialogs.messages().front().contains(
            '"' + QDir::toNativeSeparators(session.path("listing.txt")) + '"'));
        // CurrentPerson holds the last record listed.
        QCOMPARE(appState().currentPerson, person(2));
    }

    void viewHistoryOpensOneHistoryWindow() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        QVERIFY(activate(&w));
        press(w, "cmdHistory");
        press(w, "cmdHistory");
        int open = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmHistory") && top->isVisible()) ++open;
        QCOMPARE(open, 1);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmHistory")) top->close();
    }
};

RAFFOLO_TEST_MAIN(PickTest)
#include "tst_pick.moc"
