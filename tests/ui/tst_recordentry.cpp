// New, Save Single and Multi-Save in the main window.

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>

#include "scripteddialogs.h"
#include "store/datetext.h"
#include "store/recordfile.h"
#include "testmain.h"
#include "ui/mainwindow.h"
#include "ui/session.h"
#include "windowtesting.h"

using namespace raffolo;
using raffolo::testing::activate;
using raffolo::testing::FreshSession;

class RecordEntryTest : public QObject {
    Q_OBJECT

private:
    QLineEdit* box(MainWindow& w, const char* name) {
        return w.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    void click(MainWindow& w, const char* name) {
        QTest::mouseClick(w.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    QString count(MainWindow& w) { return w.findChild<QLabel*>("Label16")->text(); }

    // A database of `records` people named R1, R2 ... and a window on it.
    void start(FreshSession& session, MainWindow& w, int records) {
        RecordFile file =
            openPeople(systemFiles(), session.filePath("people2.dat"), File::Mode::Replace);
        for (int i = 1; i <= records; ++i) {
            PersonRecord p;
            p.setField(PersonField::LastName, "R" + std::to_string(i));
            file.append(p.data());
        }
        file.close();
        QVERIFY(activate(&w));
    }

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    void saveSingleAppendsTheTypedPerson() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 5);
        box(w, "txtLastName")->setText(QStringLiteral("Smith"));
        box(w, "txtCity")->setText(QString::fromUtf8("Zürich"));
        box(w, "txtTimesPicked")->setText(QStringLiteral("3.5"));
        box(w, "txtOmit")->setText(QStringLiteral("y"));
        click(w, "cmdUpdate1");
        QCOMPARE(dialogs.messages(), QStringList{"Record has been added!"});
        const QByteArray bytes = session.read("people2.dat");
        QCOMPARE(bytes.size(), 6 * 520);
        const QByteArray record = bytes.mid(5 * 520);
        QCOMPARE(record.mid(16, 25), QByteArray("Smith") + QByteArray(20, ' '));
        QCOMPARE(record.mid(149, 6), QByteArray("Z\xFCrich"));  // Windows-1252
        QCOMPARE(record.mid(515, 4), QByteArray("\x04\x00\x00\x00", 4));
        QCOMPARE(record.mid(519, 1), QByteArray("Y"));
        QCOMPARE(appState().currentRecord, 6);
        QCOMPARE(count(w), QStringLiteral("6"));
        QCOMPARE(box(w, "txtLastName")->text(), QString());
        QCOMPARE(box(w, "txtDateEntered")->text(), QString::fromStdString(dateText()));
        QCOMPARE(box(w, "txtOmit")->text(), QStringLiteral("N"));
    }

    void timesPickedRoundsHalfToEvenAndIgnoresTheSignSpace_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("3.5") << "3.5" << 4;
        QTest::newRow("2.5") << "2.5" << 2;
        QTest::newRow("7x") << "7x" << 7;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("sign space") << " 12" << 12;
        QTest::newRow("negative") << "-3" << -3;
    }

    void timesPickedRoundsHalfToEvenAndIgnoresTheSignSpace() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 0);
        box(w, "txtLastName")->setText(QStringLiteral("Lee"));
        box(w, "txtTimesPicked")->setText(typed);
        click(w, "cmdUpdate1");
        RecordFile file = openPeople(systemFiles(), session.filePath("people2.dat"));
        QCOMPARE(readPerson(file, 1).timesPicked(), stored);
    }

    void saveSingleRefusesATimesPickedOutsideTheRange() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 1);
        box(w, "txtLastName")->setText(QStringLiteral("Lee"));
        box(w, "txtTimesPicked")->setText(QStringLiteral("2147483648"));
        click(w, "cmdUpdate1");
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains("Times Picked"));
        QCOMPARE(session.read("people2.dat").size(), 520);
        QCOMPARE(box(w, "txtLastName")->text(), QStringLiteral("Lee"));
    }

    void blankLastNameSavesNothingAndSaysNothing() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 5);
        box(w, "txtLastName")->setText(QStringLiteral("   "));
        box(w, "txtCity")->setText(QStringLiteral("Dover"));
        appState().editMode = 1;  // even in edit mode, no message
        click(w, "cmdUpdate1");
        click(w, "cmdUpdate2");
        QVERIFY(dialogs.shown.empty());
        QCOMPARE(session.read("people2.dat").size(), 5 * 520);
        QCOMPARE(box(w, "txtCity")->text(), QStringLiteral("Dover"));
        QCOMPARE(appState().currentRecord, 1);
    }

    void saveSingleInEditModeReplacesTheRecord() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 5);
        appState().editMode = 1;
        appState().currentRecord = 2;
        box(w, "txtLastName")->setText(QStringLiteral("Edited"));
        click(w, "cmdUpdate1");
        QCOMPARE(dialogs.messages(), QStringList{"Record has been saved!"});
        const QByteArray bytes = session.read("people2.dat");
        QCOMPARE(bytes.size(), 5 * 520);
        QCOMPARE(bytes.mid(520 + 16, 6), QByteArray("Edited"));
        QCOMPARE(appState().editMode, 0);
        QCOMPARE(appState().currentRecord, 5);
    }

    void editedRecordSavedUnchangedKeepsItsBytes() {
        FreshSession session;
        ScriptedDialogs dialogs;
        PersonRecord original;
        original.setField(PersonField::LastName, "Lee");
        original.setField(PersonField::City, "Caf\x81");  // a byte the code page leaves unassigned
        original.setField(PersonField::Notes, "one\r\ntwo\xA0three");  // CR LF, no-break space
        original.setField(PersonField::Omit, "Y");
        original.setTimesPicked(7);
        session.write("people2.dat", QByteArray(original.data(), 520));
        appState().editMode = 1;
        appState().currentRecord = 1;
        MainWindow w;
        QVERIFY(activate(&w));
        click(w, "cmdUpdate1");
        QCOMPARE(dialogs.messages().last(), QStringLiteral("Record has been saved!"));
        QCOMPARE(session.read("people2.dat"), QByteArray(original.data(), 520));

        // Notes typed on two lines are stored with CR LF between them.
        box(w, "txtLastName")->setText(QStringLiteral("Roe"));
        w.findChild<QPlainTextEdit*>("txtNotes")->setPlainText(QStringLiteral("a\nb"));
        click(w, "cmdUpdate1");
        QCOMPARE(session.read("people2.dat").mid(520 + 240, 5), QByteArray("a\r\nb "));
    }

    void notesWithLoneLineBreaksSavedUnchangedKeepTheirBytes() {
        // Notes written elsewhere may break lines with a lone LF or CR.
        for (const char* notes : {"one\ntwo", "one\rtwo", "a\r\nb\nc\rd", "\n\r\r\n"}) {
            FreshSession session;
            ScriptedDialogs dialogs;
            PersonRecord original;
            original.setField(PersonField::LastName, "Lee");
            original.setField(PersonField::Notes, notes);
            original.setField(PersonField::Omit, "N");
            session.write("people2.dat", QByteArray(original.data(), 520));
            appState().editMode = 1;
            appState().currentRecord = 1;
            MainWindow w;
            QVERIFY(activate(&w));
            click(w, "cmdUpdate1");
            QCOMPARE(dialogs.messages().last(), QStringLiteral("Record has been saved!"));
            QCOMPARE(session.read("people2.dat"), QByteArray(original.data(), 520));
        }
    }

    void newAndMultiSaveRefuseInEditMode() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 2);
        appState().editMode = 1;
        box(w, "txtLastName")->setText(QStringLiteral("Kept"));
        click(w, "cmdNew");
        click(w, "cmdUpdate2");
        const QString refusal = QStringLiteral("You are in edit mode and cannot use this option.");
        QCOMPARE(dialogs.messages(), (QStringList{refusal, refusal}));
        QCOMPARE(box(w, "txtLastName")->text(), QStringLiteral("Kept"));
        QCOMPARE(session.read("people2.dat").size(), 2 * 520);
    }

    void newClearsTheBoxesAndFocusesTheCode() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 0);
        box(w, "txtLastName")->setText(QStringLiteral("Gone"));
        box(w, "txtOmit")->setText(QStringLiteral("Y"));
        click(w, "cmdNew");
        QCOMPARE(box(w, "txtLastName")->text(), QString());
        QCOMPARE(box(w, "txtOmit")->text(), QStringLiteral("N"));
        QCOMPARE(box(w, "txtDateEntered")->text(), QString::fromStdString(dateText()));
        QTRY_VERIFY(box(w, "txtCode")->hasFocus());
        QVERIFY(dialogs.shown.empty());
    }

    void multiSaveAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("message");  // empty: no message, boxes kept
        QTest::newRow("3") << "3" << 3 << " 3 copies have been added!";
        QTest::newRow("1") << "1" << 1 << " 1 copies have been added!";
        QTest::newRow("007") << "007" << 7 << " 7 copies have been added!";
        QTest::newRow("2.5") << "2.5" << 2 << " 2.5 copies have been added!";
        QTest::newRow("0.5") << "0.5" << 0 << " .5 copies have been added!";
        QTest::newRow("-2") << "-2" << 0 << "-2 copies have been added!";
        QTest::newRow("0") << "0" << 0 << "";
        QTest::newRow("0.0") << "0.0" << 0 << "";
        QTest::newRow("empty or Cancel") << "" << 0 << "";
        QTest::newRow("word") << "three" << 0 << "";
        QTest::newRow("number and word") << "3 copies" << 0 << "";
        QTest::newRow("too large to be a number") << "1e400" << 0 << "";
        QTest::newRow("too negative to be a number") << "-1e400" << 0 << "";
    }

    void multiSaveAnswers() {
        QFETCH(QString, answer);
        QFETCH(int, added);
        QFETCH(QString, message);
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 5);
        box(w, "txtLastName")->setText(QStringLiteral("Copy"));
        dialogs.inputAnswers.push_back(answer);
        click(w, "cmdUpdate2");
        QCOMPARE(dialogs.shown.front().kind, QStringLiteral("input"));
        QCOMPARE(dialogs.shown.front().text, QStringLiteral("Enter number of entries?"));
        QCOMPARE(dialogs.shown.front().caption, QStringLiteral("Multi-Save Option"));
        QCOMPARE(dialogs.shown.front().defaultText, QStringLiteral("0"));
        const QByteArray bytes = session.read("people2.dat");
        QCOMPARE(bytes.size(), (5 + added) * 520);
        for (int i = 0; i < added; ++i)
            QCOMPARE(bytes.mid((5 + i) * 520 + 16, 4), QByteArray("Copy"));
        if (message.isEmpty()) {
            QCOMPARE(dialogs.messages(), QStringList());
            QCOMPARE(box(w, "txtLastName")->text(), QStringLiteral("Copy"));
            QCOMPARE(appState().currentRecord, 1);
        } else {
            QCOMPARE(dialogs.messages(), QStringList{message});
            QCOMPARE(box(w, "txtLastName")->text(), QString());
            QCOMPARE(appState().currentRecord, 5 + added);
            QCOMPARE(w.findChild<QLabel*>("Label16")->text(), QString::number(5 + added));
        }
    }

    void multiSaveKeepsTheLastTimesPickedWhenTheTypedOneIsOutOfRange() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 0);
        appState().currentPerson.setTimesPicked(5);  // from the record last read
        box(w, "txtLastName")->setText(QStringLiteral("Copy"));
        box(w, "txtTimesPicked")->setText(QStringLiteral("3e10"));
        dialogs.inputAnswers.push_back(QStringLiteral("2"));
        click(w, "cmdUpdate2");
        QCOMPARE(dialogs.messages(), QStringList{" 2 copies have been added!"});
        RecordFile file = openPeople(systemFiles(), session.filePath("people2.dat"));
        QCOMPARE(readPerson(file, 2).timesPicked(), 5);
        QCOMPARE(readPerson(file, 2).field(PersonField::LastName).substr(0, 4), "Copy");
    }

    void multiSaveReadsTheLocaleDecimalSeparator() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 0);
        box(w, "txtLastName")->setText(QStringLiteral("Copy"));
        dialogs.inputAnswers = {QStringLiteral("2,5"), QStringLiteral("2.5")};
        click(w, "cmdUpdate2");
        QCOMPARE(dialogs.messages(), QStringList{" 2.5 copies have been added!"});
        QCOMPARE(session.read("people2.dat").size(), 2 * 520);
        box(w, "txtLastName")->setText(QStringLiteral("Copy"));
        click(w, "cmdUpdate2");  // a point is no number here: nothing happens
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(session.read("people2.dat").size(), 2 * 520);
    }

    void multiSaveCancelledKeepsWhatWasWritten() {
        FreshSession session;
        ScriptedDialogs dialogs;
        dialogs.cancelProgressAfter = 10;
        MainWindow w;
        start(session, w, 0);
        box(w, "txtLastName")->setText(QStringLiteral("Copy"));
        dialogs.inputAnswers.push_back(QStringLiteral("1000"));
        click(w, "cmdUpdate2");
        QCOMPARE(session.read("people2.dat").size(), 10 * 520);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains("10 of 1000"));
        QCOMPARE(appState().currentRecord, 10);
    }

    void multiSaveStopsAtAFailedWriteAndSaysHowFarItGot() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 2);
        box(w, "txtLastName")->setText(QStringLiteral("Copy"));
        dialogs.inputAnswers.push_back(QStringLiteral("5"));
        // Operations: count (open, close), open, then one write per copy.
        session.faults.failOperation(6, ENOSPC);
        click(w, "cmdUpdate2");
        session.faults.clear();
        const QByteArray bytes = session.read("people2.dat");
        QCOMPARE(bytes.size() % 520, 0);  // no torn record
        const int added = bytes.size() / 520 - 2;
        QVERIFY(added < 5);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().first().contains(QStringLiteral("after %1 of 5").arg(added)),
                 qPrintable(dialogs.messages().first()));
        QVERIFY(dialogs.messages().first().contains("people2.dat"));
    }

    void multiSavePastTheRecordLimitIsRefusedBeforeWriting() {
        FreshSession session;
        ScriptedDialogs dialogs;
        MainWindow w;
        start(session, w, 3);
        box(w, "txtLastName")->setText(QStringLiteral("Copy"));
        dialogs.inputAnswers.push_back(QStringLiteral("2147483645"));
        click(w, "cmdUpdate2");
        QCOMPARE(session.read("people2.dat").size(), 3 * 520);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains("2147483647"));
    }
};

RAFFOLO_TEST_MAIN(RecordEntryTest)
#include "tst_recordentry.moc"
