// One command at a time: while a command of any window works (its progress
// window or one of its boxes turning the event loop), a command pressed in
// another window, or by key, does not run inside it, and the files hold
// exactly what the first command alone writes.

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <functional>

#include "scripteddialogs.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/commandguard.h"
#include "ui/exportwindow.h"
#include "ui/importexportwindow.h"
#include "ui/importwindow.h"
#include "ui/mainwindow.h"
#include "ui/searchwindow.h"
#include "ui/session.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// The program with every window a case needs: the main window on a
// database of five people, the import window set to import five more, the
// export window set to export the last names, and the Locate window.
struct Program : MainWindowSession {
    // Windows close themselves after a command, and are deleted later.
    QPointer<ImportWindow> import;
    QPointer<ExportWindow> exporter;
    QPointer<SearchWindow> search;

    Program() {
        std::vector<PersonRecord> people;
        for (const char* name : {"Moss", "Adams", "Zeller", "Brown", "Lee"}) {
            PersonRecord p;
            p.setField(PersonField::LastName, name);
            p.setField(PersonField::Omit, name[0] == 'A' ? "Y" : "N");
            people.push_back(p);
        }
        session.write("in.txt", "\"Imp1\"\r\n\"Imp2\"\r\n\"Imp3\"\r\n\"Imp4\"\r\n\"Imp5\"\r\n");
        openOn(people);

        ImportExportWindow* chooser = ImportExportWindow::open();
        press(chooser, "cmdImportData");
        press(chooser, "cmdExportData");
        import = visibleWindow<ImportWindow>("frmImport1");
        exporter = visibleWindow<ExportWindow>("frmExport1");
        activate(import);
        import->findChild<QLineEdit*>("filename")->setText(QStringLiteral("in.txt"));
        check(import, 1)->setChecked(true);
        activate(exporter);
        exporter->findChild<QLineEdit*>("Text1")->setText(QStringLiteral("out.txt"));
        check(exporter, 1)->setChecked(true);
        search = new SearchWindow(&window);
        activate(search);
        activate(&window);
        click(&window, "cmdBack1");  // record 1 shown, so that Delete would remove it
        dialogs.clear();
    }
    ~Program() { closeWindows(); }
    QByteArray read(const char* name) const { return session.read(QString::fromLatin1(name)); }
};

// One case: the first command, and the press that must not run inside it.
struct Case {
    // Sets up the first command's answers and presses its button.
    std::function<void(Program&)> start;
    // Presses another command while the first is working.
    std::function<void(Program&)> intrude;
    // True when the first command's run reaches the moment to intrude:
    // a box it shows or a progress value.
    std::function<bool(const ScriptedDialogs::Shown&)> atBox;
    qint64 atProgress = -1;
};

// The Import window's Import, which would append five people.
void pressImport(Program& p) {
    click(p.import, "Command1");
}

// The main window's Delete, answered Yes, which would delete record 1.
void pressDelete(Program& p) {
    p.dialogs.yesNoAnswers.push_front(true);
    click(&p.window, "cmdDelete");
}

bool anyBox(const ScriptedDialogs::Shown&) {
    return true;
}

// What the run left: the files, the messages, the state that names people.
struct Outcome {
    QByteArray people;
    QByteArray exported;
    int historyRecords = 0;
    QStringList messages;
    std::int32_t currentRecord = 0;
    QString count;
    bool mainShown = false;
    int intrusions = 0;
};

Outcome runCase(const Case& c, bool intrude) {
    Program p;
    Outcome o;
    bool inside = false;
    const auto hook = [&] {
        if (!intrude || inside || o.intrusions > 0) return;
        inside = true;
        QVERIFY(CommandGuard::busy());
        c.intrude(p);
        ++o.intrusions;
        inside = false;
    };
    p.dialogs.onShown = [&](const ScriptedDialogs::Shown& shown) {
        if (c.atBox && c.atBox(shown)) hook();
    };
    p.dialogs.onProgress = [&](qint64 value) {
        if (value == c.atProgress) hook();
    };
    c.start(p);
    p.dialogs.onShown = nullptr;
    p.dialogs.onProgress = nullptr;
    p.session.faults.clear();
    // Anything a refused press might have left to run later runs now.
    QTest::qWait(250);
    QCoreApplication::processEvents();
    o.people = p.read("people2.dat");
    o.exported = p.read("out.txt");
    o.historyRecords = p.read("history.dat").size() / static_cast<int>(kHistoryRecordSize);
    // Each run has a folder of its own, which messages name.
    const QString folder = QFileInfo(p.session.path(QStringLiteral("people2.dat"))).absolutePath();
    for (const QString& text : p.dialogs.messages())
        o.messages << QString(text).replace(folder, QStringLiteral("<folder>"));
    o.currentRecord = appState().currentRecord;
    o.count = recordCount(p.window);
    o.mainShown = p.window.isVisible();
    return o;
}

}  // namespace

class OneCommandTest : public WindowTest {
    Q_OBJECT

private slots:
    void aCommandPressedDuringAnotherDoesNotRunInsideIt_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("Multi-Save, Import pressed") << 0;
        QTest::newRow("the pick, Import pressed") << 1;
        QTest::newRow("Delete, Import pressed") << 2;
        QTest::newRow("Alphabetize, Import pressed") << 3;
        QTest::newRow("Clear Omits, Import pressed") << 4;
        QTest::newRow("import, Delete pressed") << 5;
        QTest::newRow("export, Delete pressed") << 6;
        QTest::newRow("Locate's fill, Delete pressed") << 7;
        QTest::newRow("Multi-Save, Delete's access key") << 8;
        QTest::newRow("Multi-Save, Escape") << 9;
    }

    void aCommandPressedDuringAnotherDoesNotRunInsideIt() {
        QFETCH(int, which);
        const auto multiSave = [](Program& p) {
            box(p.window, "txtLastName")->setText(QStringLiteral("Copy"));
            p.dialogs.inputAnswers = {QStringLiteral("300")};
            click(&p.window, "cmdUpdate2");
        };
        const auto onMain = [](const char* button, std::deque<QString> inputs = {},
                               std::deque<bool> answers = {}) {
            return [=](Program& p) {
                p.dialogs.inputAnswers = inputs;
                p.dialogs.yesNoAnswers = answers;
                click(&p.window, button);
            };
        };
        const Case cases[] = {
            {multiSave, pressImport, nullptr, 100},
            {onMain("cmdPick", {QStringLiteral("3")}), pressImport, anyBox},
            {onMain("cmdDelete", {}, {true}), pressImport,
             [](const ScriptedDialogs::Shown& s) { return s.kind == QLatin1String("message"); }},
            {onMain("cmdSort"), pressImport, anyBox},
            {onMain("cmdClear"), pressImport, anyBox},
            {[](Program& p) { click(p.import, "Command1"); }, pressDelete, anyBox},
            {[](Program& p) { click(p.exporter, "Command2"); }, pressDelete, anyBox},
            {[](Program& p) {
                 // The fill fails part-way and says so: its box is the moment.
                 p.session.faults.failOperation(1, EIO);
                 click(p.search, "Command1");
             },
             pressDelete, anyBox},
            {multiSave,
             [](Program& p) {
                 p.dialogs.yesNoAnswers.push_front(true);
                 QTest::keyClick(&p.window, Qt::Key_D, Qt::AltModifier);
             },
             nullptr, 100},
            {multiSave, [](Program& p) { QTest::keyClick(&p.window, Qt::Key_Escape); }, nullptr,
             100},
        };
        const Case& c = cases[which];
        const Outcome alone = runCase(c, false);
        if (QTest::currentTestFailed()) return;
        const Outcome pressed = runCase(c, true);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(pressed.intrusions, 1);
        QCOMPARE(pressed.messages, alone.messages);
        QCOMPARE(pressed.people.size(), alone.people.size());
        // The pick draws afresh each run; everything else writes the same bytes.
        if (which != 1) QVERIFY(pressed.people == alone.people);
        QCOMPARE(pressed.exported, alone.exported);
        QCOMPARE(pressed.historyRecords, alone.historyRecords);
        QCOMPARE(pressed.currentRecord, alone.currentRecord);
        QCOMPARE(pressed.count, alone.count);
        QVERIFY(pressed.mainShown);
    }

    void aWindowsActivationWaitsForTheRunningCommand() {
        // Switching to another window and back while Multi-Save works: the
        // activations run after it, not inside it.
        Program p;
        QLineEdit* filename = p.import->findChild<QLineEdit*>("filename");
        QString filenameInside;
        QString countInside;
        p.dialogs.onProgress = [&](qint64 value) {
            if (value != 50) return;
            activate(p.import);
            activate(&p.window);
            filenameInside = filename->text();
            countInside = recordCount(p.window);
        };
        box(p.window, "txtLastName")->setText(QStringLiteral("Copy"));
        p.dialogs.inputAnswers = {QStringLiteral("300")};
        click(&p.window, "cmdUpdate2");
        p.dialogs.onProgress = nullptr;
        QCOMPARE(filenameInside, QStringLiteral("in.txt"));
        QCOMPARE(countInside, QStringLiteral("5"));
        QCOMPARE(p.dialogs.messages(), QStringList{QStringLiteral(" 300 copies have been added!")});
        QCOMPARE(p.read("people2.dat").size(), 305 * static_cast<int>(kPersonRecordSize));
        // Afterwards each activation runs once, the main window's last.
        QTRY_COMPARE(filename->text(), QString());
        QTRY_COMPARE(appState().currentRecord, 1);
        QCOMPARE(recordCount(p.window), QStringLiteral("305"));
        QVERIFY(!CommandGuard::busy());
    }

    void closingAWindowFromItsTitleBarWaitsForTheRunningCommand() {
        Program p;
        bool accepted = true;
        p.dialogs.onProgress = [&](qint64 value) {
            if (value != 10) return;
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            QCoreApplication::instance()->notify(&p.window, &close);
            accepted = close.isAccepted();
        };
        box(p.window, "txtLastName")->setText(QStringLiteral("Copy"));
        p.dialogs.inputAnswers = {QStringLiteral("20")};
        click(&p.window, "cmdUpdate2");
        QVERIFY(!accepted);
        QVERIFY(p.window.isVisible());
        QCOMPARE(p.read("people2.dat").size(), 25 * static_cast<int>(kPersonRecordSize));
    }
};

RAFFOLO_TEST_MAIN(OneCommandTest)
#include "tst_onecommand.moc"
