// New, Save Single and Multi-Save in the main window.

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>

#include "scripteddialogs.h"
#include "text/datetext.h"
#include "text/nearestletters.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/mainwindow.h"
#include "ui/session.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

// Each test builds a MainWindowSession `f` whose session holds people2.dat and whose scripted
// dialogs record every box shown. Records are 520 bytes, so a file of n records is n * 520 bytes
// long and record k (counting from 1) starts at (k - 1) * 520.
class RecordEntryTest : public WindowTest {
    Q_OBJECT

private:
    // `person`, the database's only record, shown in edit mode and saved
    // as shown: true when the file keeps its bytes.
    static bool savesUnchanged(MainWindowSession& f, const PersonRecord& person) {
        // The file is written to hold exactly this one record, so record 1 is `person` byte for
        // byte.
        const QByteArray bytes(person.data(), kPersonRecordSize);
        f.session.write("people2.dat", bytes);
        // Edit mode on record 1 makes Save Single replace that record instead of appending a new
        // one.
        appState().editMode = true;
        appState().currentRecord = 1;
        // If the window cannot be activated the helper returns false, so the caller's QVERIFY
        // fails instead of clicking a window that is not showing.
        if (!activate(&f.window)) return false;
        click(f.window, "cmdUpdate1");
        const QStringList shown = f.dialogs.messages();
        // Passes only if the save went through and the file still equals the original bytes, so
        // reading the record into the boxes and writing it back changed nothing.
        return !shown.isEmpty() && shown.last() == QStringLiteral("Record has been saved!") &&
               f.session.read("people2.dat") == bytes;
    }

private slots:
    // Runs before every test; the C locale makes '.' the decimal separator, and the German test
    // below sets its own default.
    void init() { QLocale::setDefault(QLocale::c()); }

    // With five records present the typed person is appended as record 6, so its bytes start at 5
    // * 520.
    void saveSingleAppendsTheTypedPerson() {
        MainWindowSession f;
        QVERIFY(f.openOn(5));
        box(f.window, "txtLastName")->setText(QStringLiteral("Smith"));
        box(f.window, "txtCity")->setText(QString::fromUtf8("Zürich"));
        box(f.window, "txtTimesPicked")->setText(QStringLiteral("3.5"));
        box(f.window, "txtOmit")->setText(QStringLiteral("y"));
        click(f.window, "cmdUpdate1");
        QCOMPARE(f.dialogs.messages(), QStringList{"Record has been added!"});
        const QByteArray bytes = f.session.read("people2.dat");
        QCOMPARE(bytes.size(), 6 * 520);
        const QByteArray record = bytes.mid(5 * 520);
        // The last name starts at offset 16 and is 25 bytes wide, padded with spaces: 5 letters
        // plus 20 spaces.
        QCOMPARE(record.mid(16, 25), QByteArray("Smith") + QByteArray(20, ' '));
        QCOMPARE(record.mid(149, 6), QByteArray("Z\xFCrich"));  // Windows-1252
        // These four bytes hold Times Picked; the typed 3.5 is stored as 4, the half-to-even
        // rounding the data-driven test below checks.
        QCOMPARE(record.mid(515, 4), QByteArray("\x04\x00\x00\x00", 4));
        // The typed lowercase "y" is stored uppercase.
        QCOMPARE(record.mid(519, 1), QByteArray("Y"));
        // After an append the current record and the count label move to the new record, and the
        // boxes are reset for the next entry: blank names, today's date and Omit back to "N".
        QCOMPARE(appState().currentRecord, 6);
        QCOMPARE(recordCount(f.window), QStringLiteral("6"));
        QCOMPARE(box(f.window, "txtLastName")->text(), QString());
        QCOMPARE(box(f.window, "txtDateEntered")->text(), QString::fromStdString(dateText()));
        QCOMPARE(box(f.window, "txtOmit")->text(), QStringLiteral("N"));
    }

    // Typed letters the code page lacks are stored as the nearest it holds
    // (without a transliteration library, as "?"); those it holds stay.
    void typedLettersTheCodePageLacksAreStoredAsTheNearest() {
        // With one record present the new one is record 2, so it is read from offset 520.
        MainWindowSession f;
        QVERIFY(f.openOn(1));
        box(f.window, "txtLastName")->setText(QString::fromUtf8("Šťastný"));
        box(f.window, "txtFirstName")->setText(QString::fromUtf8("Małgorzata"));
        box(f.window, "txtCity")->setText(QString::fromUtf8("Hà Nội"));
        click(f.window, "cmdUpdate1");
        QCOMPARE(f.dialogs.messages(), QStringList{"Record has been added!"});
        const QByteArray record = f.session.read("people2.dat").mid(520);
        // The expected bytes depend on whether this build can transliterate; either way each typed
        // letter takes exactly one byte.
        const bool nearest = transliterates();
        // Seven bytes for seven letters, so no letter is dropped or widened to two bytes.
        QCOMPARE(record.mid(16, 7), QByteArray(nearest ? "\x8Atastn\xFD" : "\x8A?astn\xFD"));
        // The first name starts at 41, right after the 25-byte last name.
        QCOMPARE(record.mid(41, 10), QByteArray(nearest ? "Malgorzata" : "Ma?gorzata"));
        // The city is six letters, so the seventh byte is the padding space.
        QCOMPARE(record.mid(149, 7), QByteArray(nearest ? "H\xE0 Noi " : "H\xE0 N?i "));
    }

    // Rows 3.5 -> 4 and 2.5 -> 2 show half-to-even rounding. "7x" keeps its leading number, empty
    // stores 0, a leading space is skipped and a minus sign is kept.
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

    // With an empty file the saved person is record 1; the value is read back through the record
    // reader instead of from raw bytes.
    void timesPickedRoundsHalfToEvenAndIgnoresTheSignSpace() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        MainWindowSession f;
        QVERIFY(f.openOn(0));
        box(f.window, "txtLastName")->setText(QStringLiteral("Lee"));
        box(f.window, "txtTimesPicked")->setText(typed);
        click(f.window, "cmdUpdate1");
        RecordFile file = openPeople(systemFiles(), f.session.filePath("people2.dat"));
        QCOMPARE(readPerson(file, 1).timesPicked(), stored);
    }

    // 2147483648 is one more than the largest 32-bit int, so it cannot be stored.
    void saveSingleRefusesATimesPickedOutsideTheRange() {
        MainWindowSession f;
        QVERIFY(f.openOn(1));
        box(f.window, "txtLastName")->setText(QStringLiteral("Lee"));
        box(f.window, "txtTimesPicked")->setText(QStringLiteral("2147483648"));
        click(f.window, "cmdUpdate1");
        // Exactly one message, naming the field. The file still holds its single record, and the
        // boxes keep what was typed so the user can correct it.
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY(f.dialogs.messages().first().contains("Times Picked"));
        QCOMPARE(f.session.read("people2.dat").size(), 520);
        QCOMPARE(box(f.window, "txtLastName")->text(), QStringLiteral("Lee"));
    }

    // A last name of only spaces counts as blank.
    void blankLastNameSavesNothingAndSaysNothing() {
        MainWindowSession f;
        QVERIFY(f.openOn(5));
        box(f.window, "txtLastName")->setText(QStringLiteral("   "));
        box(f.window, "txtCity")->setText(QStringLiteral("Dover"));
        appState().editMode = true;  // even in edit mode, no message
        // Save Single and Multi-Save both return silently: no dialog, no write, typed boxes kept
        // and the current record unchanged at 1.
        click(f.window, "cmdUpdate1");
        click(f.window, "cmdUpdate2");
        QVERIFY(f.dialogs.shown.empty());
        QCOMPARE(f.session.read("people2.dat").size(), 5 * 520);
        QCOMPARE(box(f.window, "txtCity")->text(), QStringLiteral("Dover"));
        QCOMPARE(appState().currentRecord, 1);
    }

    // Edit mode on record 2 overwrites bytes 520 to 1039 in place, so the file keeps its five
    // records.
    void saveSingleInEditModeReplacesTheRecord() {
        MainWindowSession f;
        QVERIFY(f.openOn(5));
        appState().editMode = true;
        appState().currentRecord = 2;
        box(f.window, "txtLastName")->setText(QStringLiteral("Edited"));
        click(f.window, "cmdUpdate1");
        QCOMPARE(f.dialogs.messages(), QStringList{"Record has been saved!"});
        const QByteArray bytes = f.session.read("people2.dat");
        QCOMPARE(bytes.size(), 5 * 520);
        QCOMPARE(bytes.mid(520 + 16, 6), QByteArray("Edited"));
        // A save in edit mode leaves edit mode, and the current record becomes 5, the last record,
        // not the edited 2.
        QVERIFY(!appState().editMode);
        QCOMPARE(appState().currentRecord, 5);
    }

    void editedRecordSavedUnchangedKeepsItsBytes() {
        MainWindowSession f;
        PersonRecord original;
        original.setField(PersonField::LastName, "Lee");
        // The record mixes a byte the code page leaves unassigned, CR LF and a no-break space in
        // the notes, Omit "Y" and Times Picked 7; each must survive the load-and-save round trip.
        original.setField(PersonField::City, "Caf\x81");  // a byte the code page leaves unassigned
        original.setField(PersonField::Notes, "one\r\ntwo\xA0three");  // CR LF, no-break space
        original.setField(PersonField::Omit, "Y");
        original.setTimesPicked(7);
        QVERIFY(savesUnchanged(f, original));

        // Notes typed on two lines are stored with CR LF between them.
        box(f.window, "txtLastName")->setText(QStringLiteral("Roe"));
        // The edit-mode save inside savesUnchanged turned edit mode off, so this click appends
        // record 2. That is why the notes are read at 520 + 240.
        f.window.findChild<QPlainTextEdit*>("txtNotes")->setPlainText(QStringLiteral("a\nb"));
        click(f.window, "cmdUpdate1");
        // The typed "a\nb" becomes five bytes: CR LF between the lines, then a padding space.
        QCOMPARE(f.session.read("people2.dat").mid(520 + 240, 5), QByteArray("a\r\nb "));
    }

    // Each loop pass starts a fresh session. Lone LF or CR breaks must come back exactly as
    // stored, although typed breaks are written as CR LF.
    void notesWithLoneLineBreaksSavedUnchangedKeepTheirBytes() {
        // Notes written elsewhere may break lines with a lone LF or CR.
        for (const char* notes : {"one\ntwo", "one\rtwo", "a\r\nb\nc\rd", "\n\r\r\n"}) {
            MainWindowSession f;
            PersonRecord original;
            original.setField(PersonField::LastName, "Lee");
            original.setField(PersonField::Notes, notes);
            original.setField(PersonField::Omit, "N");
            QVERIFY(savesUnchanged(f, original));
        }
    }

    // In edit mode New and Multi-Save each show the same refusal and nothing else: the boxes keep
    // their text and the file keeps its two records.
    void newAndMultiSaveRefuseInEditMode() {
        MainWindowSession f;
        QVERIFY(f.openOn(2));
        appState().editMode = true;
        box(f.window, "txtLastName")->setText(QStringLiteral("Kept"));
        click(f.window, "cmdNew");
        click(f.window, "cmdUpdate2");
        const QString refusal = QStringLiteral("You are in edit mode and cannot use this option.");
        QCOMPARE(f.dialogs.messages(), (QStringList{refusal, refusal}));
        QCOMPARE(box(f.window, "txtLastName")->text(), QStringLiteral("Kept"));
        QCOMPARE(f.session.read("people2.dat").size(), 2 * 520);
    }

    // New clears the boxes, resets Omit to "N" and the date to today, and shows no dialog.
    void newClearsTheBoxesAndFocusesTheCode() {
        MainWindowSession f;
        QVERIFY(f.openOn(0));
        box(f.window, "txtLastName")->setText(QStringLiteral("Gone"));
        box(f.window, "txtOmit")->setText(QStringLiteral("Y"));
        click(f.window, "cmdNew");
        QCOMPARE(box(f.window, "txtLastName")->text(), QString());
        QCOMPARE(box(f.window, "txtOmit")->text(), QStringLiteral("N"));
        QCOMPARE(box(f.window, "txtDateEntered")->text(), QString::fromStdString(dateText()));
        // QTRY_VERIFY waits, since the focus may only move to the code box once events have been
        // processed.
        QTRY_VERIFY(box(f.window, "txtCode")->hasFocus());
        QVERIFY(f.dialogs.shown.empty());
    }

    // The answer must parse as a whole number; "3 copies" does not, unlike Times Picked where "7x"
    // gives 7. Copies are the value cut toward zero (2.5 -> 2, 0.5 -> 0, -2 -> 0). The message
    // echoes the answer with a leading space for non-negatives and no leading zero ("007" -> " 7",
    // "0.5" -> " .5"). A value of zero, a failed parse or an overflow ends the save silently.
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

    // The input box is checked first: the prompt, the caption and the default "0".
    void multiSaveAnswers() {
        QFETCH(QString, answer);
        QFETCH(int, added);
        QFETCH(QString, message);
        MainWindowSession f;
        QVERIFY(f.openOn(5));
        box(f.window, "txtLastName")->setText(QStringLiteral("Copy"));
        f.dialogs.inputAnswers.push_back(answer);
        click(f.window, "cmdUpdate2");
        QCOMPARE(f.dialogs.shown.front().kind, QStringLiteral("input"));
        QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("Enter number of entries?"));
        QCOMPARE(f.dialogs.shown.front().caption, QStringLiteral("Multi-Save Option"));
        QCOMPARE(f.dialogs.shown.front().defaultText, QStringLiteral("0"));
        const QByteArray bytes = f.session.read("people2.dat");
        QCOMPARE(bytes.size(), (5 + added) * 520);
        // Each added copy, at records 6 onward, carries the typed last name.
        for (int i = 0; i < added; ++i)
            QCOMPARE(bytes.mid((5 + i) * 520 + 16, 4), QByteArray("Copy"));
        // Without a message nothing was written and the boxes stay filled. With one, the boxes are
        // cleared and the current record and Label16 show the new count; for "0.5" that is still
        // 5, since no copy was added.
        if (message.isEmpty()) {
            QCOMPARE(f.dialogs.messages(), QStringList());
            QCOMPARE(box(f.window, "txtLastName")->text(), QStringLiteral("Copy"));
            QCOMPARE(appState().currentRecord, 1);
        } else {
            QCOMPARE(f.dialogs.messages(), QStringList{message});
            QCOMPARE(box(f.window, "txtLastName")->text(), QString());
            QCOMPARE(appState().currentRecord, 5 + added);
            QCOMPARE(f.window.findChild<QLabel*>("Label16")->text(), QString::number(5 + added));
        }
    }

    // Save Single refuses an out-of-range Times Picked, but Multi-Save quietly writes the current
    // person's value instead: 5 here, not the typed 3e10.
    void multiSaveKeepsTheLastTimesPickedWhenTheTypedOneIsOutOfRange() {
        MainWindowSession f;
        QVERIFY(f.openOn(0));
        appState().currentPerson.setTimesPicked(5);  // from the record last read
        box(f.window, "txtLastName")->setText(QStringLiteral("Copy"));
        box(f.window, "txtTimesPicked")->setText(QStringLiteral("3e10"));
        f.dialogs.inputAnswers.push_back(QStringLiteral("2"));
        click(f.window, "cmdUpdate2");
        QCOMPARE(f.dialogs.messages(), QStringList{" 2 copies have been added!"});
        RecordFile file = openPeople(systemFiles(), f.session.filePath("people2.dat"));
        // Record 2 is the second copy.
        QCOMPARE(readPerson(file, 2).timesPicked(), 5);
        QCOMPARE(readPerson(file, 2).field(PersonField::LastName).substr(0, 4), "Copy");
    }

    // Under the German default locale the comma is the decimal separator: "2,5" gives 2 copies,
    // yet the message prints " 2.5" with a point.
    void multiSaveReadsTheLocaleDecimalSeparator() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        MainWindowSession f;
        QVERIFY(f.openOn(0));
        box(f.window, "txtLastName")->setText(QStringLiteral("Copy"));
        // The answers are used in order, one per Multi-Save.
        f.dialogs.inputAnswers = {QStringLiteral("2,5"), QStringLiteral("2.5")};
        click(f.window, "cmdUpdate2");
        QCOMPARE(f.dialogs.messages(), QStringList{" 2.5 copies have been added!"});
        QCOMPARE(f.session.read("people2.dat").size(), 2 * 520);
        box(f.window, "txtLastName")->setText(QStringLiteral("Copy"));
        click(f.window, "cmdUpdate2");  // a point is no number here: nothing happens
        QCOMPARE(f.dialogs.messages().size(), 1);
        QCOMPARE(f.session.read("people2.dat").size(), 2 * 520);
    }

    void multiSaveCancelledKeepsWhatWasWritten() {
        MainWindowSession f;
        // Set before the window opens; the scripted progress box reports a cancel after 10 copies.
        f.dialogs.cancelProgressAfter = 10;
        QVERIFY(f.openOn(0));
        box(f.window, "txtLastName")->setText(QStringLiteral("Copy"));
        f.dialogs.inputAnswers.push_back(QStringLiteral("1000"));
        click(f.window, "cmdUpdate2");
        // Copies already written stay: ten records remain out of 1000 asked, the message says "10
        // of 1000" and the current record is 10.
        QCOMPARE(f.session.read("people2.dat").size(), 10 * 520);
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY(f.dialogs.messages().first().contains("10 of 1000"));
        QCOMPARE(appState().currentRecord, 10);
    }

    // The test reads from the file how many copies got through before the write failed, instead of
    // fixing that number in advance.
    void multiSaveStopsAtAFailedWriteAndSaysHowFarItGot() {
        MainWindowSession f;
        QVERIFY(f.openOn(2));
        box(f.window, "txtLastName")->setText(QStringLiteral("Copy"));
        f.dialogs.inputAnswers.push_back(QStringLiteral("5"));
        // Operations: count (open, close), open, then one write per copy.
        f.session.faults.failOperation(6, ENOSPC);
        click(f.window, "cmdUpdate2");
        f.session.faults.clear();
        const QByteArray bytes = f.session.read("people2.dat");
        // A size that is a multiple of 520 shows the failed write left no partial record. The
        // single message names the file and the count reached.
        QCOMPARE(bytes.size() % 520, 0);  // no torn record
        const int added = bytes.size() / 520 - 2;
        QVERIFY(added < 5);
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY2(f.dialogs.messages().first().contains(QStringLiteral("after %1 of 5").arg(added)),
                 qPrintable(f.dialogs.messages().first()));
        QVERIFY(f.dialogs.messages().first().contains("people2.dat"));
    }

    // Three records plus 2147483645 copies would make 2147483648 records, one past 2147483647, the
    // largest 32-bit int; the save is refused before any write and the message names that limit.
    void multiSavePastTheRecordLimitIsRefusedBeforeWriting() {
        MainWindowSession f;
        QVERIFY(f.openOn(3));
        box(f.window, "txtLastName")->setText(QStringLiteral("Copy"));
        f.dialogs.inputAnswers.push_back(QStringLiteral("2147483645"));
        click(f.window, "cmdUpdate2");
        QCOMPARE(f.session.read("people2.dat").size(), 3 * 520);
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY(f.dialogs.messages().first().contains("2147483647"));
    }
};

RAFFOLO_TEST_MAIN(RecordEntryTest)
#include "tst_recordentry.moc"
