// The history window: layout and names, activation, search and print.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "scripteddialogs.h"
#include "records/historyrecord.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/activationtracker.h"
#include "ui/historywindow.h"
#include "commands/historysearch.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

HistoryRecord pickOf(const char* last, const char* date) {
    PersonRecord p;
    p.setField(PersonField::Code, "CODE1234");
    p.setField(PersonField::LastName, last);
    p.setField(PersonField::FirstName, "Ann");
    p.setField(PersonField::City, "Dover");
    p.setField(PersonField::State, "DE");
    p.setField(PersonField::Zip, "555");
    return HistoryRecord(p, date);
}

void writeHistory(const FreshSession& session, std::initializer_list<HistoryRecord> picks) {
    RecordFile history =
        RecordFile::open(systemFiles(), session.filePath("history.dat"), kHistoryRecordSize);
    for (const HistoryRecord& pick : picks) history.append(pick.data());
}

QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

}  // namespace

class HistoryWindowTest : public WindowTest {
    Q_OBJECT

private:
    static QListWidget* list(QWidget& w) { return w.findChild<QListWidget*>("List1"); }

private slots:
    // Checks the window's object name, title, delete-on-close flag and the Label3 hint; then each
    // label's buddy and each control's accessible name. The ampersand that marks a button's
    // mnemonic must not reach the spoken name.
    void showsEveryControlWithItsNameAndCaption() {
        FreshSession session;
        ScriptedDialogs dialogs;
        HistoryWindow w;
        QCOMPARE(w.objectName(), QStringLiteral("frmHistory"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Raffolo History File"));
        QVERIFY(w.isWindow());
        QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(w.findChild<QLabel*>("Label3")->text(),
                 QStringLiteral("Enter dates as MM/DD/YYYY, leave blank for entire file."));
        // Each row pairs a caption label with the box it is buddy to, and gives the spoken name
        // that box must carry.
        const struct {
            const char* label;
            const char* caption;
            const char* box;
            const char* spoken;
        } boxes[] = {{"Label1", "From Date:", "txtFrom", "From Date"},
                     {"Label2", "To Date:", "txtTo", "To Date"}};
        for (const auto& b : boxes) {
            QLabel* label = w.findChild<QLabel*>(b.label);
            QVERIFY2(label && box(w, b.box), b.box);
            QCOMPARE(label->text(), QString::fromLatin1(b.caption));
            QCOMPARE(label->buddy(), box(w, b.box));
            QCOMPARE(box(w, b.box)->accessibleName(), QString::fromLatin1(b.spoken));
        }
        const struct {
            const char* name;
            const char* caption;
        } buttons[] = {{"Command1", "&Search"}, {"Command3", "&Print"}, {"Command2", "&Cancel"}};
        for (const auto& b : buttons) {
            QVERIFY2(button(w, b.name), b.name);
            QCOMPARE(button(w, b.name)->text(), QString::fromLatin1(b.caption));
            QVERIFY(!button(w, b.name)->accessibleName().contains('&'));
        }
        QVERIFY(!list(w)->accessibleName().isEmpty());
    }

    // Every control at its place in twips, at the window's one common scale.
    void placesEveryControlAtItsTwipsPosition() {
        FreshSession session;
        HistoryWindow w;
        // The scale comes from the window's own width, which stands for 8880 twips. At 15 twips
        // per pixel the window is 592 pixels wide, so pixelsPerTwip is 592 / 8880 ≈ 0.0667. The
        // height must then be 6570 × 0.0667 ≈ 438 pixels, within one pixel.
        const double pixelsPerTwip = w.width() / 8880.0;
        QVERIFY(std::abs(w.height() - 6570 * pixelsPerTwip) <= 1);
        const struct {
            const char* name;
            int left, top, width, height;  // width 0: a label sized to its caption
        } places[] = {{"Label3", 2760, 120, 0, 0},        {"Label1", 360, 480, 0, 0},
                      {"txtFrom", 360, 720, 1215, 285},   {"Label2", 7440, 480, 0, 0},
                      {"txtTo", 7440, 720, 1215, 285},    {"List1", 120, 1200, 8655, 4545},
                      {"Command1", 360, 6000, 1215, 375}, {"Command3", 3120, 6000, 1215, 375},
                      {"Command2", 5760, 6000, 1215, 375}};
        for (const auto& p : places) {
            const QWidget* control = w.findChild<QWidget*>(QString::fromLatin1(p.name));
            QVERIFY2(control, p.name);
            const QRect at = control->geometry();
            // One pixel of slack absorbs rounding: at 15 twips per pixel, txtFrom's left of 360
            // twips must land on 23, 24 or 25 pixels.
            const auto near = [&](int pixels, int twips) {
                return std::abs(pixels - twips * pixelsPerTwip) <= 1;
            };
            QVERIFY2(near(at.x(), p.left) && near(at.y(), p.top), p.name);
            // Labels with width 0 are sized to their captions, so only their position is checked.
            if (p.width) QVERIFY2(near(at.width(), p.width) && near(at.height(), p.height), p.name);
        }
    }

    void activationEmptiesListAndBoxesEachTime() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writeHistory(session, {pickOf("Lee", "05-17-2001")});
        HistoryWindow w;
        QVERIFY(activate(&w));
        QVERIFY(box(w, "txtFrom")->hasFocus());
        // One pick gives four rows. The boxes are filled after the search, so the second
        // activation has both the list and the boxes to empty.
        button(w, "Command1")->click();
        box(w, "txtFrom")->setText("01");
        box(w, "txtTo")->setText("02");
        QCOMPARE(list(w)->count(), 4);

        // A second tracked window takes activation away, so the history window's next activation
        // counts as a new one.
        QWidget other;
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&w));
        QCOMPARE(list(w)->count(), 0);
        QCOMPARE(box(w, "txtFrom")->text(), QString());
        QCOMPARE(box(w, "txtTo")->text(), QString());
        QVERIFY(box(w, "txtFrom")->hasFocus());
    }

    void searchListsFourLinesPerPickAndAccumulates() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writeHistory(session, {pickOf("Lee", "05-17-2001"), pickOf("Fox", "03-02-2001")});
        HistoryWindow w;
        QVERIFY(activate(&w));
        button(w, "Command1")->click();
        // Each pick is listed as four rows in file order, not date order: date, "Last, First", the
        // city line with its padded zip, and a rule of 38 '='.
        const QString rule(38, '=');
        QCOMPARE(items(list(w)),
                 (QStringList{"05-17-2001", "Lee, Ann", "Dover, DE 555       ", rule, "03-02-2001",
                              "Fox, Ann", "Dover, DE 555       ", rule}));
        // Slashes as the label asks: a hyphen orders before them, so March
        // 2 is before "03/01/2001" and May after "04/30/2001".
        box(w, "txtFrom")->setText("03/01/2001");
        box(w, "txtTo")->setText("05/30/2001");
        button(w, "Command1")->click();
        // The 12 rows are the earlier 8 plus 4 for the one May pick, so a search appends to the
        // list rather than replacing it.
        QCOMPARE(list(w)->count(), 12);
        QCOMPARE(list(w)->item(8)->text(), QStringLiteral("05-17-2001"));
        // With From after To, nothing matches. The list keeps its 12 rows and, unlike an empty
        // file, no message is shown.
        box(w, "txtFrom")->setText("06");
        box(w, "txtTo")->setText("01");
        button(w, "Command1")->click();
        QCOMPARE(list(w)->count(), 12);
        QVERIFY(dialogs.messages().isEmpty());
    }

    // A history longer than the list can hold lists what fits and says so,
    // naming the file and how many picks match.
    void aLongHistoryListsWhatFits() {
        FreshSession session;
        ScriptedDialogs dialogs;
        const HistoryRecord pick = pickOf("Lee", "05-17-2001");
        // Three picks beyond the cap, so the count the message reports differs from the count the
        // list shows.
        const std::int64_t picks = kMostListedPicks + 3;
        QByteArray bytes;
        for (std::int64_t i = 0; i < picks; ++i)
            bytes.append(pick.data(), static_cast<qsizetype>(kHistoryRecordSize));
        session.write("history.dat", bytes);
        HistoryWindow w;
        QVERIFY(activate(&w));
        button(w, "Command1")->click();
        // Only the first kMostListedPicks picks are listed, at four rows each.
        QCOMPARE(list(w)->count(), 4 * kMostListedPicks);
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("The history file %1 holds %2 picks that match; the "
                                            "list shows the first %3 of them, as many as it can "
                                            "hold. Type a narrower From and To to list the others.")
                                 .arg(QString::fromStdString(session.filePath("history.dat")))
                                 .arg(picks)
                                 .arg(kMostListedPicks)});
    }

    void missingHistoryIsCreatedEmptyAndReported() {
        FreshSession session;
        ScriptedDialogs dialogs;
        HistoryWindow w;
        QVERIFY(activate(&w));
        // A row added by hand shows that a search on a missing file leaves the list untouched.
        list(w)->addItem("kept");
        button(w, "Command1")->click();
        QCOMPARE(dialogs.messages(), QStringList{"There are no records in the history file."});
        QVERIFY(QFile::exists(session.path("history.dat")));
        QCOMPARE(session.read("history.dat").size(), 0);
        QCOMPARE(items(list(w)), QStringList{"kept"});
    }

    void printWritesTheListToResults() {
        FreshSession session;
        ScriptedDialogs dialogs;
        writeHistory(session, {pickOf("Lee", "05-17-2001"), pickOf("Fox", "03-02-2001")});
        HistoryWindow w;
        QVERIFY(activate(&w));

        // With the list empty, Print refuses, and results.txt keeps its old contents.
        session.write("results.txt", "old results");
        button(w, "Command3")->click();
        QCOMPARE(dialogs.messages(), QStringList{"There are no results to print out."});
        QCOMPARE(session.read("results.txt"), QByteArray("old results"));

        dialogs.clear();
        // After the search the list has 8 rows. The file then holds a header, an 80 '=' rule, a
        // blank line, the 8 rows and a closing blank line: 12 lines. Every one ends in CRLF, since
        // the count of '\n' equals the count of "\r\n".
        button(w, "Command1")->click();
        button(w, "Command3")->click();
        const QByteArray text = session.read("results.txt");
        QCOMPARE(text.count('\n'), 12);
        QCOMPARE(text.count("\r\n"), 12);
        QVERIFY(text.startsWith("Raffolo 2.00 Random Pick Results History\r\n" +
                                QByteArray(80, '=') + "\r\n\r\n05-17-2001\r\nLee, Ann\r\n"));
        QVERIFY(text.endsWith(QByteArray(38, '=') + "\r\n\r\n"));
        // After writing the file, Print opens it in the editor.
        QCOMPARE(dialogs.shown.back().kind, QStringLiteral("editor"));
        QCOMPARE(dialogs.shown.back().text, QStringLiteral("results.txt"));
        QCOMPARE(list(w)->count(), 8);  // printing leaves the list as it was
    }

    void editorThatCannotStartIsReportedAndTheReportStays() {
        FreshSession session;
        ScriptedDialogs dialogs;
        dialogs.editorStarts = false;
        writeHistory(session, {pickOf("Lee", "05-17-2001")});
        HistoryWindow w;
        QVERIFY(activate(&w));
        button(w, "Command1")->click();
        button(w, "Command3")->click();
        // The single message names the results file by its native path, in quotes.
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().front().contains(
            '"' + QDir::toNativeSeparators(session.path("results.txt")) + '"'));
        // The report stays on disk: header, rule, blank line, four rows for the one pick and the
        // closing blank line make 8 lines.
        QCOMPARE(session.read("results.txt").count('\n'), 8);
    }

    void cancelAndEscapeClose() {
        FreshSession session;
        ScriptedDialogs dialogs;
        for (bool escape : {false, true}) {
            // QPointer turns null once the delete-on-close window is deleted. QTRY_VERIFY waits
            // for that deferred deletion.
            QPointer<HistoryWindow> w = new HistoryWindow;
            QVERIFY(activate(w));
            if (escape)
                QTest::keyClick(w.data(), Qt::Key_Escape);
            else
                button(*w, "Command2")->click();
            QTRY_VERIFY(w.isNull());  // closed and deleted: it starts afresh next time
        }
    }
};

RAFFOLO_TEST_MAIN(HistoryWindowTest)
#include "tst_historywindow.moc"
