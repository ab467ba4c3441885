// The Locate window: its controls, the search, the sorted and accumulating
// results, and the choice that hands a record to the main window for editing.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "scripteddialogs.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/activationtracker.h"
#include "ui/mainwindow.h"
#include "ui/searchwindow.h"
#include "ui/session.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// Builds a record from the fields the search shows; city and Omit default to "Dover" and "N".
PersonRecord person(const char* last, const char* first, const char* city = "Dover",
                    const char* omit = "N") {
    PersonRecord p;
    p.setField(PersonField::LastName, last);
    p.setField(PersonField::FirstName, first);
    p.setField(PersonField::City, city);
    p.setField(PersonField::Omit, omit);
    return p;
}

// The record numbers the list shows, top to bottom.
QList<int> numbersShown(QListWidget* list) {
    QList<int> numbers;
    for (int row = 0; row < list->count(); ++row)
        numbers << list->item(row)->text().section(QLatin1Char(' '), -1).toInt();
    return numbers;
}

}  // namespace

class SearchWindowTest : public WindowTest {
    Q_OBJECT

private:
    // The main window on `people`, and the Locate window over it.
    struct Fixture : MainWindowSession {
        QPointer<SearchWindow> search;
        QLineEdit* text1 = nullptr;
        QListWidget* list = nullptr;

        // The file is written before open(), so the Locate window searches these records.
        explicit Fixture(const std::vector<PersonRecord>& people) {
            writePeople(session.filePath("people2.dat"), people);
        }
        // Activates the main window first, then creates the Locate window as its child; fails if
        // either does not activate or the text box or list is missing.
        bool open() {
            if (!activate(&window)) return false;
            search = new SearchWindow(&window);
            if (!activate(search)) return false;
            text1 = search->findChild<QLineEdit*>("Text1");
            list = search->findChild<QListWidget*>("lbResults");
            return text1 && list;
        }
        void find(const QString& text) {
            text1->setText(text);
            click(search, "Command1");
        }
        // The window deletes itself on close, which nulls the QPointer, so only a window still
        // alive is deleted here.
        ~Fixture() {
            if (search) delete search.data();
        }
    };

    // Records 1 to 10 in order. Record 2 has a lowercase "smith", record 3 has Omit "Y" and
    // another city, and records 8 to 10 are identical.
    static std::vector<PersonRecord> club() {
        return {
            person("Smith", "John"), person("smith", "Sam"), person("Smythe", "Joan", "Salem", "Y"),
            person("Smith", "Joan"), person("Jones", "Ann"), person("adams", "Al"),
            person("Brown", "Bo"),   person("Lee", "Ann"),   person("Lee", "Ann"),
            person("Lee", "Ann")};
    }

private slots:
    // Checks object names, titles, the heading's bold font at 1.5 times the window's size, the
    // label's buddy and accessible names, then that Escape closes and deletes the window.
    void showsItsControlsByName() {
        Fixture f(club());
        QVERIFY(f.open());
        QCOMPARE(f.search->objectName(), QStringLiteral("frmSearch"));
        QCOMPARE(f.search->windowTitle(), QStringLiteral("Search"));
        QVERIFY(f.search->isWindow());
        QVERIFY(f.search->testAttribute(Qt::WA_DeleteOnClose));
        const auto* heading = f.search->findChild<QLabel*>("Label1");
        QCOMPARE(heading->text(), QStringLiteral("Locate Person"));
        QVERIFY(heading->font().bold());
        QCOMPARE(heading->font().pointSizeF(), f.search->font().pointSizeF() * 1.5);
        QCOMPARE(f.search->findChild<QLabel*>("Label2")->buddy(), f.text1);
        QCOMPARE(f.search->findChild<QPushButton*>("Command1")->text(), QStringLiteral("&Search"));
        QCOMPARE(f.search->findChild<QPushButton*>("Command2")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(f.search->findChild<QLabel*>("Label3")->text(),
                 QStringLiteral("Double-Click name to select for editing."));
        for (QWidget* control : {static_cast<QWidget*>(f.text1), static_cast<QWidget*>(f.list)})
            QVERIFY(!control->accessibleName().isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.text1);
        QTest::keyClick(f.search, Qt::Key_Escape);
        QTRY_VERIFY(f.search.isNull());
    }

    void searchListsMatchesSortedWithoutCaseAndAccumulates() {
        Fixture f(club());
        QVERIFY(f.open());
        // The text is trimmed to "Sm", which matches records 1, 3 and 4 but not record 2's
        // lowercase "smith".
        f.find(QStringLiteral("  Sm "));
        QCOMPARE(numbersShown(f.list), (QList<int>{4, 1, 3}));  // Joan before John; not smith
        const QString first = f.list->item(0)->text();
        // 85 characters: last name padded to 25, ", " and first name padded to 25, " - " and city
        // padded to 25, then " - " and the number after a leading space.
        QCOMPARE(first.size(), 85);
        QCOMPARE(first, QStringLiteral("Smith") + QString(20, ' ') + ", Joan" + QString(21, ' ') +
                            " - Dover" + QString(20, ' ') + " -  4");
        // Matches nothing, so the three rows stay; a search adds rows and never clears the list.
        f.find(QStringLiteral("Smith, J"));  // no space after the comma in the match text
        QCOMPARE(f.list->count(), 3);
        // Adds records 4 and 1 again, and all five rows are sorted together, so duplicates sit
        // side by side.
        f.find(QStringLiteral("Smith,J"));
        QCOMPARE(numbersShown(f.list), (QList<int>{4, 4, 1, 1, 3}));
        QVERIFY(f.dialogs.shown.empty());
    }

    void blankSearchListsEveryoneAndNumbersOrderAsText() {
        std::vector<PersonRecord> people = club();
        people.push_back(person("Lee", "Ann"));  // record 11
        Fixture f(people);
        QVERIFY(f.open());
        // Spaces alone list everyone. The Lee Ann ties are ordered by their numbers as text, 10,
        // 11, 8, 9, and lowercase "smith" (2) falls between Smith John (1) and Smythe (3).
        f.find(QStringLiteral("   "));
        QCOMPARE(numbersShown(f.list), (QList<int>{6, 7, 5, 10, 11, 8, 9, 4, 1, 2, 3}));
    }

    void accentedNamesStandBesideTheirPlainNeighbours() {
        // Windows-1252: \xC1 is A with acute, \xE9 e with acute.
        Fixture f({person("Zed", "Al"), person("\xC1ngel", "Al"), person("Anne", "Al"),
                   person("\xE9mile", "Al"), person("Eve", "Al"), person("adams", "Al"),
                   person("Angel", "Al")});
        QVERIFY(f.open());
        // An empty search lists every record, like a blank one.
        f.find(QString());
        // adams, Ángel and Angel (the letters alike, so their record numbers
        // decide), Anne, émile, Eve, Zed.
        QCOMPARE(numbersShown(f.list), (QList<int>{6, 2, 7, 3, 4, 5, 1}));
    }

    void returningToTheWindowStartsAfresh() {
        Fixture f(club());
        QVERIFY(f.open());
        f.find(QStringLiteral("Lee"));
        QCOMPARE(f.list->count(), 3);
        QWidget other;
        // `other` is registered with the tracker, so activating it takes focus away from the
        // Locate window; coming back clears the list and the text.
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(f.search));
        QCOMPARE(f.list->count(), 0);
        QCOMPARE(f.text1->text(), QString());
    }

    void choosingHandsTheRecordToTheMainWindow() {
        Fixture f(club());
        QVERIFY(f.open());
        f.find(QStringLiteral("Jones"));
        f.find(QStringLiteral("Smith,Jo"));
        // Jones, Smith Joan, Smith John. The arrow keys only move through
        // the list, to every match; Enter chooses the highlighted one, and a
        // key pressed again while the window closes chooses nothing more.
        QCOMPARE(numbersShown(f.list), (QList<int>{5, 4, 1}));
        // Moving through the list only highlights: edit mode stays off, the window stays open and
        // no dialog appears.
        f.list->setFocus();
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
            QTest::keyClick(f.list, key);
        QCOMPARE(f.list->currentRow(), 1);
        QVERIFY(!appState().editMode);
        QVERIFY(f.search->isVisible());
        QVERIFY(f.dialogs.shown.empty());
        QTest::keyClick(f.list, Qt::Key_Up);
        // The first Return chooses Jones (record 5); the second finds the window already closing
        // and is ignored.
        QTest::keyClick(f.list, Qt::Key_Return);
        QTest::keyClick(f.list, Qt::Key_Return);
        QVERIFY(appState().editMode);
        QCOMPARE(appState().currentRecord, 5);
        QCOMPARE(appState().currentPerson, person("Jones", "Ann"));
        QTRY_VERIFY(f.search.isNull());  // closed and gone
        // The main window takes over before the edit-mode message appears, so both checks wait.
        QTRY_VERIFY(QApplication::activeWindow() == &f.window);
        QTRY_COMPARE(f.dialogs.messages(),
                     QStringList{QStringLiteral("You are entering edit mode!")});
        QCOMPARE(f.window.findChild<QLineEdit*>("txtFirstName")->text().trimmed(),
                 QStringLiteral("Ann"));
    }

    void theKeyboardReachesTheOnlyItem() {
        // With one match a single Down or Up reaches it from an empty selection, and keypad Enter
        // chooses like Return.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
            Fixture f(club());
            QVERIFY(f.open());
            f.find(QStringLiteral("Brown"));
            f.list->setFocus();
            QTest::keyClick(f.list, key);
            QVERIFY(!appState().editMode);
            QTest::keyClick(f.list, Qt::Key_Enter);
            QCOMPARE(appState().currentRecord, 7);
            QVERIFY(appState().editMode);
        }
    }

    void aClickChoosesAndCancelChangesNothing() {
        Fixture f(club());
        QVERIFY(f.open());
        f.find(QStringLiteral("Lee"));
        // Cancel closes the window without choosing, so record 1 and view mode remain.
        QTest::mouseClick(f.search->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        QTRY_VERIFY(f.search.isNull());
        QVERIFY(!appState().editMode);
        QCOMPARE(appState().currentRecord, 1);

        // open() creates a new Locate window for the second half.
        QVERIFY(f.open());
        f.find(QStringLiteral("Lee"));
        const QRect third = f.list->visualItemRect(f.list->item(2));
        // A single click chooses at once.
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(appState().currentRecord, 9);  // 10, 8, 9: ordered as text
        QVERIFY(appState().editMode);
    }

    void aChosenRecordThatVanishedIsReported() {
        Fixture f(club());
        QVERIFY(f.open());
        f.find(QStringLiteral("Brown"));
        // After the search the file shrinks to one record, so Brown's record 7 no longer exists.
        writePeople(f.session.filePath("people2.dat"), {person("A", "B")});
        f.list->setCurrentRow(0);
        QVERIFY(f.dialogs.shown.empty());
        // Choosing it reports the missing record, leaves edit mode off and keeps the window open.
        QTest::keyClick(f.list, Qt::Key_Return);
        QVERIFY(!appState().editMode);
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY(f.dialogs.messages().first().contains(QStringLiteral("There is no record 7")));
        QVERIFY(!f.search.isNull());
    }

    // 20000 matches must be listed within 2 s; identical names leave only the numbers, ordered as
    // text.
    void manyResultsFillQuickly() {
        std::vector<PersonRecord> people(20000, person("Smith", "Ann"));
        Fixture f(people);
        QVERIFY(f.open());
        QElapsedTimer timer;
        timer.start();
        f.find(QStringLiteral("Sm"));
        QCOMPARE(f.list->count(), 20000);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        // Ordered as text: 1, 10, 100, 1000, 10000, 10001, ...
        QCOMPARE(numbersShown(f.list).mid(0, 5), (QList<int>{1, 10, 100, 1000, 10000}));
    }
};

RAFFOLO_TEST_MAIN(SearchWindowTest)
#include "tst_searchwindow.moc"
