// Opening a written report through the desktop's real launcher, and what the
// user is told when it cannot start an editor.

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "scripteddialogs.h"
#include "testmain.h"
#include "ui/qtdialogs.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// Scripted boxes, but the editor started as the program starts it.
class RealEditor : public ScriptedDialogs {
public:
    // The call is first logged like any scripted dialog, so the test sees an "editor" entry. It is
    // then handed to a real QtDialogs, which starts the launcher and calls `failed` if the
    // launcher gives up.
    void startEditor(const QString& fileName,
                     std::function<void(const QString& reason)> failed) override {
        ScriptedDialogs::startEditor(fileName, failed);
        // `failed` was copied into the scripted call, so it can still be moved here.
        real_.startEditor(fileName, std::move(failed));
    }

private:
    // Does the actual starting, so the failure path runs as it does in the program.
    QtDialogs real_;
};

}  // namespace

class ReportViewerTest : public WindowTest {
    Q_OBJECT

private slots:
    // Text the launcher writes to stderr is passed into the message; a silent failure is reported
    // by its exit code. A launcher that runs for a second and exits 0 counts as a started editor.
    void aLauncherThatGivesUpIsReported_data() {
        QTest::addColumn<QByteArray>("launcher");  // the body of a stand-in xdg-open
        QTest::addColumn<QString>("told");         // empty: nothing to tell
        QTest::newRow("no editor, as xdg-open says it")
            << QByteArray("echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3")
            << QStringLiteral("xdg-open: no method available for opening");
        QTest::newRow("no editor, nothing said") << QByteArray("exit 4")
                                                 << QStringLiteral("ended with code 4");
        QTest::newRow("an editor that stays open")
            << QByteArray("sleep 1; exit 0") << QString();
    }

    void aLauncherThatGivesUpIsReported() {
#ifdef Q_OS_WIN
        QSKIP("notepad.exe is started directly");
#endif
        QFETCH(QByteArray, launcher);
        QFETCH(QString, told);
        // The script is named xdg-open and put first on PATH, so the real launcher finds it before
        // any installed one.
        QTemporaryDir bin;
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + launcher + "\n");
        script.close();
        // The script needs the owner's execute bit, or /bin/sh is never reached.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // The guard restores PATH even when a QVERIFY returns early.
        const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

        FreshSession session;
        RealEditor dialogs;
        MainWindow window;
        // Two records give cmdList something to write to listing.txt.
        writePeople(session.filePath(QStringLiteral("people2.dat")), numberedPeople(2));
        QVERIFY(activate(&window));
        press(&window, "cmdList");
        QCOMPARE(dialogs.shown.back().kind, QStringLiteral("editor"));
        // With nothing expected, the test waits 1.5 s, longer than the script's 1 s sleep, before
        // checking that no message appeared.
        if (told.isEmpty()) {
            QTest::qWait(1500);
            QCOMPARE(dialogs.messages(), QStringList());
            return;
        }
        // The failure is reported after the launcher exits, so the test polls until the message
        // arrives.
        QTRY_COMPARE(dialogs.messages().size(), 1);
        const QString message = dialogs.messages().front();
        // The message quotes the listing's path in native separators and says the file was
        // written, and the file still exists.
        QVERIFY2(message.contains('"' + QDir::toNativeSeparators(session.path("listing.txt")) +
                                  QStringLiteral("\" has been written, but no text editor "
                                                 "could be started")),
                 qPrintable(message));
        QVERIFY2(message.contains(told), qPrintable(message));
        QVERIFY(QFile::exists(session.path("listing.txt")));
    }
};

RAFFOLO_TEST_MAIN(ReportViewerTest)
#include "tst_reportviewer.moc"
