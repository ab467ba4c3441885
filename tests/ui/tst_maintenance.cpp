// The main window's maintenance commands: Delete, All Delete, Clear Omits,
// Alphabetize, and the Edit and Database buttons.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <cerrno>
#include <cstring>

#include "scripteddialogs.h"
#include "store/fixedtext.h"
#include "store/recordfile.h"
#include "testmain.h"
#include "ui/mainwindow.h"
#include "ui/session.h"
#include "windowtesting.h"

using namespace raffolo;
using raffolo::testing::activate;
using raffolo::testing::FreshSession;

namespace {

// Open handles of this process on files that no longer have a name.
int handlesOnRemovedFiles() {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
        if (QFile::symLinkTarget(fds.filePath(fd)).endsWith(QLatin1String(" (deleted)"))) ++count;
    return count;
}

PersonRecord person(const char* last, const char* omit = "N") {
    PersonRecord p;
    p.setField(PersonField::LastName, last);
    p.setField(PersonField::Code, last);
    p.setField(PersonField::Omit, omit);
    return p;
}

void writePeople(const std::string& path, std::initializer_list<PersonRecord> people) {
    RecordFile file = openPeople(systemFiles(), path, File::Mode::Replace);
    for (const PersonRecord& p : people) file.append(p.data());
    file.close();
}

// The trimmed last names of the records of `path`, in file order.
QStringList namesIn(const std::string& path) {
    QStringList names;
    RecordFile file = openPeople(systemFiles(), path, File::Mode::Read);
    for (std::int64_t n = 1; n <= file.wholeRecords(); ++n)
        names << QString::fromLatin1(
            std::string(trimmed(readPerson(file, n).field(PersonField::LastName))));
    return names;
}

QWidget* topLevel(const char* objectName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(objectName) && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

class MaintenanceTest : public QObject {
    Q_OBJECT

private:
    void click(MainWindow& w, const char* name) {
        QTest::mouseClick(w.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    QString text(MainWindow& w, const char* name) {
        return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text().trimmed();
    }
    QString count(MainWindow& w) { return w.findChild<QLabel*>("Label16")->text(); }
    std::string db(const FreshSession& session) { return session.filePath("people2.dat"); }
    void fivePeople(const FreshSession& session) {
        writePeople(db(session), {person("A"), person("B"), person("C"), person("D"), person("E")});
    }

private slots:
    void deleteAnsweredNoChangesNothing() {
        FreshSession session;
        ScriptedDialogs dialogs;
        fivePeople(session);
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdFront2");
        click(w, "cmdFront2");
        const QByteArray before = session.read("people2.dat");
        click(w, "cmdDelete");  // no answer queued: No, the default
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        QCOMPARE(dialogs.shown[0].kind, QStringLiteral("question"));
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("Are you sure about this?"));
        QCOMPARE(dialogs.shown[0].caption, QStringLiteral("DELETE!!!!"));
        QCOMPARE(dialogs.shown[0].icon, Dialogs::Icon::Question);
        QCOMPARE(session.read("people2.dat"), before);
        QCOMPARE(appState().currentRecord, 3);
        QCOMPARE(text(w, "txtLastName"), QStringLiteral("C"));
    }

    void deleteYesRemovesTheCurrentRecord() {
        FreshSession session;
        ScriptedDialogs dialogs;
        fivePeople(session);
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdFront2");
        click(w, "cmdFront2");
        dialogs.yesNoAnswers = {true};
        click(w, "cmdDelete");
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Record has been deleted!")});
        QCOMPARE(namesIn(db(session)), (QStringList{"A", "B", "D", "E"}));
        QCOMPARE(count(w), QStringLiteral("4"));
        QCOMPARE(appState().currentRecord, 3);
        QCOMPARE(text(w, "txtLastName"), QString());
        QCOMPARE(text(w, "txtOmit"), QStringLiteral("N"));
        QVERIFY(!QFile::exists(session.path("temp2.dat")));

        // The last and then the only record.
        click(w, "cmdFront1");
        dialogs.yesNoAnswers = {true};
        click(w, "cmdDelete");
        QCOMPARE(namesIn(db(session)), (QStringList{"A", "B", "D"}));
        QCOMPARE(appState().currentRecord, 4);
        click(w, "cmdFront2");
        QCOMPARE(text(w, "txtLastName"), QStringLiteral("D"));
    }

    void deleteOfTheOnlyRecordLeavesNoCurrentRecord() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(db(session), {person("Solo")});
        MainWindow w;
        QVERIFY(activate(&w));
        dialogs.yesNoAnswers = {true};
        click(w, "cmdDelete");
        QCOMPARE(session.read("people2.dat").size(), 0);
        QCOMPARE(count(w), QStringLiteral("0"));
        QCOMPARE(appState().currentRecord, 0);
        dialogs.clear();
        click(w, "cmdDelete");  // nothing to delete: no question at all
        QVERIFY(dialogs.shown.empty());
    }

    void allDeleteAsksAndEmptiesTheDatabase() {
        FreshSession session;
        ScriptedDialogs dialogs;
        fivePeople(session);
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdAllDelete");
        QCOMPARE(dialogs.shown.at(0).text,
                 QStringLiteral("This will DELETE the entire database? Are you sure?"));
        QCOMPARE(dialogs.shown.at(0).caption, QStringLiteral("DELETE ENTIRE DATABASE!!!"));
        QCOMPARE(dialogs.shown.at(0).icon, Dialogs::Icon::Critical);
        QCOMPARE(namesIn(db(session)).size(), 5);

        dialogs.clear();
        dialogs.yesNoAnswers = {true, true};
        click(w, "cmdAllDelete");
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Database has been deleted!")});
        QVERIFY(QFile::exists(session.path("people2.dat")));
        QCOMPARE(session.read("people2.dat").size(), 0);
        QCOMPARE(count(w), QStringLiteral("0"));
        QCOMPARE(appState().currentRecord, 0);
        click(w, "cmdAllDelete");  // an empty database still asks and says so
        QCOMPARE(dialogs.messages().size(), 2);
    }

    void clearOmitsSetsEveryMarkToN() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(db(session), {person("A", "Y"), person("B", "N"), person("C", "X")});
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdFront1");
        w.findChild<QLineEdit*>("txtOmit")->setText(QStringLiteral("Y"));
        click(w, "cmdClear");
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Omits have been set to 'No'.")});
        const QByteArray bytes = session.read("people2.dat");
        for (int i = 0; i < 3; ++i) QCOMPARE(bytes.at(i * 520 + 519), 'N');
        QCOMPARE(text(w, "txtOmit"), QStringLiteral("Y"));  // the boxes stay as they were
        QCOMPARE(appState().currentRecord, 3);
    }

    void clearOmitsWithoutRecordsSaysSo() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdClear");
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("There are no records in the database.")});
    }

    void alphabetizeSortsAndReports() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(db(session), {person("Smith"), person("adams"), person("Brown")});
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdSort");
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Database has been alphabetized!")});
        QCOMPARE(namesIn(db(session)), (QStringList{"Brown", "Smith", "adams"}));
        QCOMPARE(appState().databasePath,
                 QDir::current().absoluteFilePath("people2.dat").toStdString());
        click(w, "cmdFront2");
        QCOMPARE(text(w, "txtLastName"), QStringLiteral("Smith"));
    }

    // Delete and Alphabetize replace the whole file: the replaced one is let
    // go (on a worker thread), and the closing message has the usual cursor.
    void replacingCommandsLetGoOfTheReplacedFile() {
        for (const char* command : {"cmdDelete", "cmdSort"}) {
            FreshSession session;
            ScriptedDialogs dialogs;
            fivePeople(session);
            MainWindow w;
            QVERIFY(activate(&w));
            const int before = handlesOnRemovedFiles();
            bool busyAtMessage = true;
            dialogs.onShown = [&](const ScriptedDialogs::Shown&) {
                busyAtMessage = QApplication::overrideCursor() != nullptr;
            };
            dialogs.yesNoAnswers = {true};
            click(w, command);
            QCOMPARE(dialogs.messages().size(), 1);
            QVERIFY2(!busyAtMessage, command);
            QVERIFY(!QApplication::overrideCursor());
            QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
            QCOMPARE(handlesOnRemovedFiles(), before);
        }
    }

    void alphabetizeWithoutRecordsGivesBothMessages() {
        FreshSession session;
        ScriptedDialogs dialogs;
        session.write("tempdb.dat", "leftover");
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdSort");
        QCOMPARE(dialogs.messages(),
                 (QStringList{QStringLiteral("There are not any records in database."),
                              QStringLiteral("Database has been alphabetized!")}));
        QVERIFY(!QFile::exists(session.path("tempdb.dat")));
    }

    void alphabetizeFailureIsReportedAndChangesNothing() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writePeople(db(session), {person("Smith"), person("adams"), person("Brown")});
        QVERIFY(QDir(session.path(".")).mkdir("tempdb.dat"));  // the temporary cannot be made
        MainWindow w;
        QVERIFY(activate(&w));
        const QByteArray before = session.read("people2.dat");
        click(w, "cmdSort");
        QCOMPARE(dialogs.messages().size(), 1);
        const QString shown = dialogs.messages().first();
        QVERIFY2(shown.startsWith(QStringLiteral("The database could not be alphabetized.")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("tempdb.dat")), qPrintable(shown));
        QCOMPARE(session.read("people2.dat"), before);
    }

    void editOpensTheLocateWindowOnlyWithRecords() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdEdit");
        QVERIFY(!topLevel("frmSearch"));

        writePeople(db(session), {person("A")});
        appState().currentRecord = 1;
        click(w, "cmdEdit");
        QWidget* search = topLevel("frmSearch");
        QVERIFY(search);
        click(w, "cmdEdit");  // brings the same window forward
        int open = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("frmSearch") && t->isVisible()) ++open;
        QCOMPARE(open, 1);
        search->close();
    }

    void deleteAgainPastTheEndSaysThereIsNothingToDelete() {
        FreshSession session;
        ScriptedDialogs dialogs;
        fivePeople(session);
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdFront1");
        dialogs.yesNoAnswers = {true};
        click(w, "cmdDelete");
        QCOMPARE(appState().currentRecord, 5);  // one past the new last record
        const QByteArray four = session.read("people2.dat");

        // Stale boxes, count and focus, as another command could leave them.
        w.findChild<QLineEdit*>("txtLastName")->setText(QStringLiteral("Stale"));
        w.findChild<QLabel*>("Label16")->setText(QStringLiteral("99"));
        w.findChild<QLineEdit*>("txtCity")->setFocus();
        dialogs.clear();
        dialogs.yesNoAnswers = {true};
        click(w, "cmdDelete");

        QCOMPARE(session.read("people2.dat"), four);
        QCOMPARE(dialogs.shown.size(), std::size_t(1));  // no question first
        QCOMPARE(dialogs.shown[0].kind, QStringLiteral("message"));
        QVERIFY2(dialogs.shown[0].text.startsWith(
                     QStringLiteral("There is no current record to delete.")),
                 qPrintable(dialogs.shown[0].text));
        QCOMPARE(count(w), QStringLiteral("4"));
        QCOMPARE(text(w, "txtLastName"), QString());
        QCOMPARE(text(w, "txtOmit"), QStringLiteral("N"));
        QCOMPARE(QApplication::focusWidget(), w.findChild<QPushButton*>("cmdNew"));
        QCOMPARE(appState().currentRecord, 5);
        click(w, "cmdFront2");  // ">" still reaches the last record
        QCOMPARE(text(w, "txtLastName"), QStringLiteral("D"));
    }

    void aFailureAfterTheChangeFinishesTheCommand_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("done");
        QTest::addColumn<bool>("clearsTheBoxes");
        QTest::newRow("Delete") << "cmdDelete"
                                << "Record has been deleted!" << true;
        QTest::newRow("All Delete") << "cmdAllDelete"
                                    << "Database has been deleted!" << true;
        QTest::newRow("Clear Omits") << "cmdClear"
                                     << "Omits have been set to 'No'." << false;
        QTest::newRow("Alphabetize") << "cmdSort"
                                     << "Database has been alphabetized!" << false;
        QTest::newRow("Save Single") << "cmdUpdate1"
                                     << "Record has been added!" << true;
    }

    void aFailureAfterTheChangeFinishesTheCommand() {
        // Each file operation of the command fails in turn. Before the
        // change is made, the failure is shown and the file, count, boxes
        // and current record stay; after it, the command ends as a clean run
        // does and adds that the change could not be confirmed on disk.
        QFETCH(QString, button);
        QFETCH(QString, done);
        QFETCH(bool, clearsTheBoxes);
        struct Run {
            QByteArray before;
            QByteArray bytes;
            QStringList messages;
            QString count;
            QString lastName;
            std::int32_t currentRecord = -1;
            std::string databasePath;
            int operations = 0;
        };
        const auto run = [&](int n, bool persistent) {
            FreshSession session;
            ScriptedDialogs dialogs;
            writePeople(db(session), {person("Smith", "Y"), person("adams"), person("Brown", "Y"),
                                      person("Lee"), person("Zed")});
            MainWindow w;
            Run r;
            if (!activate(&w)) return r;
            click(w, "cmdFront2");
            click(w, "cmdFront2");
            dialogs.clear();
            dialogs.yesNoAnswers = {true};
            r.before = session.read("people2.dat");
            session.faults.clear();
            if (n > 0) session.faults.failOperation(n, persistent ? ENOSPC : EIO, persistent);
            click(w, button.toLatin1().constData());
            r.operations = session.faults.operationCount();
            session.faults.clear();
            r.bytes = session.read("people2.dat");
            r.messages = dialogs.messages();
            r.count = count(w);
            r.lastName = text(w, "txtLastName");
            r.currentRecord = appState().currentRecord;
            r.databasePath = appState().databasePath;
            // Paths are compared within the session's folder.
            if (r.databasePath.rfind(session.filePath(QString()), 0) == 0)
                r.databasePath.erase(0, session.filePath(QString()).size());
            return r;
        };
        const Run clean = run(0, false);
        QCOMPARE(clean.messages, QStringList{done});
        QVERIFY(clean.operations > 0);
        int unconfirmed = 0;
        for (const bool persistent : {false, true}) {
            const QString reason = QString::fromLocal8Bit(std::strerror(persistent ? ENOSPC : EIO));
            for (int n = 1; n <= clean.operations; ++n) {
                const Run r = run(n, persistent);
                const QString where = QStringLiteral("operation %1 (%2): %3")
                                          .arg(n)
                                          .arg(persistent ? "persistent" : "single")
                                          .arg(r.messages.join(" | "));
                QVERIFY2(r.messages.size() == 1, qPrintable(where));
                const QString shown = r.messages.first();
                if (shown.startsWith(done)) {
                    QVERIFY2(r.bytes == clean.bytes, qPrintable(where));
                    QCOMPARE(r.count, clean.count);
                    QCOMPARE(r.lastName, clean.lastName);
                    QCOMPARE(r.currentRecord, clean.currentRecord);
                    QCOMPARE(r.databasePath, clean.databasePath);
                    if (shown != done) {
                        ++unconfirmed;
                        QVERIFY2(shown.contains(QStringLiteral("could not be confirmed on disk")),
                                 qPrintable(where));
                        QVERIFY2(shown.contains(reason), qPrintable(where));
                        QVERIFY2(shown.contains(QStringLiteral("people2.dat\"")),
                                 qPrintable(where));
                    }
                } else {
                    QVERIFY2(shown.contains(reason), qPrintable(where));
                    QVERIFY2(r.bytes == r.before, qPrintable(where));
                    QCOMPARE(r.count, QStringLiteral("5"));
                    QCOMPARE(r.databasePath, std::string("people2.dat"));
                    QCOMPARE(r.lastName, QStringLiteral("Brown"));
                    QCOMPARE(r.currentRecord, 3);
                }
            }
        }
        QVERIFY(unconfirmed >= 2);
        QCOMPARE(clean.lastName.isEmpty(), clearsTheBoxes);
    }

    void databaseOpensTheSourceWindow() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdSource");
        QWidget* source = topLevel("frmSource");
        QVERIFY(source);
        source->close();
    }
};

RAFFOLO_TEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"
