/*
 * Implements the program's Dialogs interface with Qt widgets and hands it out through dialogs(),
 * which returns a Dialogs installed by setDialogs or, with none installed, one static QtDialogs.
 * Message, question and input boxes fall back to the program title when given no caption, and both
 * file dialogs share runFileDialog. Progress goes through a QProgressDialog scaled to a fixed
 * number of steps. Showing a report starts Notepad on Windows; elsewhere it runs xdg-open under a
 * self-deleting watcher that reports an early failure once, through a callback.
 */
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTextDocument>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QUrl>
#include <utility>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace raffolo {

namespace {

// Null until setDialogs installs a replacement; setDialogs(nullptr) returns to the Qt dialogs.
Dialogs* installed = nullptr;

QMessageBox::Icon toQtIcon(Dialogs::Icon icon) {
    switch (icon) {
        case Dialogs::Icon::Information:
            return QMessageBox::Information;
        case Dialogs::Icon::Question:
            return QMessageBox::Question;
        case Dialogs::Icon::Warning:
            return QMessageBox::Warning;
        case Dialogs::Icon::Critical:
            return QMessageBox::Critical;
        case Dialogs::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QString captionOrTitle(const QString& caption) {
    return caption.isEmpty() ? QString::fromLatin1(kProgramTitle) : caption;
}

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
                      const QString& defaultSuffix, const QString& lastName) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(mode);
    // The open dialog accepts a name that does not exist; the save dialog
    // does not ask before accepting an existing file.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QString suffix = defaultSuffix;
    // Qt wants the suffix without its dot, so ".txt" becomes "txt".
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!lastName.isEmpty()) dialog.selectFile(lastName);
    // Cancel, or an accept with nothing selected, returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

// Moves the bar only when its visible position changes.
class QtProgress : public ProgressWindow {
public:
    // Shows a cancellable dialog whose bar runs over kSteps steps, so any 64-bit maximum maps onto
    // the dialog's int range.
    QtProgress(QWidget* parent, const QString& text, qint64 maximum)
        : dialog_(text, QObject::tr("Cancel"), 0, kSteps, parent), maximum_(maximum) {
        dialog_.setWindowTitle(QString::fromLatin1(kProgramTitle));
        // Application-modal: no window of the program takes a click while
        // the command works.
        dialog_.setWindowModality(Qt::ApplicationModal);
        // The dialog appears only once the command looks likely to take longer than half a second.
        dialog_.setMinimumDuration(500);
        dialog_.setValue(0);
    }
    bool update(qint64 value) override {
        // The value is scaled to thousandths: a maximum of 2000 and a value of 500 give step 250.
        // A maximum of zero or less goes straight to the last step.
        const int step = maximum_ > 0 ? static_cast<int>(value * kSteps / maximum_) : kSteps;
        // setValue on a modal QProgressDialog processes events itself. Between step changes,
        // events are processed every 4096 unchanged updates so that Cancel and repaints still get
        // through.
        if (step != shown_) {
            shown_ = step;
            dialog_.setValue(step);
        } else if (++sinceEvents_ >= 4096) {
            sinceEvents_ = 0;
            QCoreApplication::processEvents();
        }
        return !dialog_.wasCanceled();
    }

private:
    static constexpr int kSteps = 1000;
    QProgressDialog dialog_;
    qint64 maximum_;
    int shown_ = 0;
    int sinceEvents_ = 0;
};

#ifndef Q_OS_WIN
// Runs the desktop's launcher on a file and waits for its verdict without
// blocking. The launcher gives up within moments when no editor can be
// found; with no desktop of its own it waits for the editor it started. A
// failure in the first seconds is the launcher's and goes to `failed` with
// the last line the launcher wrote; the editor's own ending later does not.
class LauncherWatch : public QObject {
public:
    // Parented to the application so it outlives the caller's window, it deletes itself once the
    // launcher ends or fails to start. Standard output is discarded; standard error is kept to
    // supply the failure reason.
    LauncherWatch(const QString& launcher, const QString& path,
                  std::function<void(const QString& reason)> failed)
        : QObject(QCoreApplication::instance()), launcher_(launcher), failed_(std::move(failed)) {
        process_.setProgram(launcher);
        process_.setArguments({path});
        process_.setStandardOutputFile(QProcess::nullDevice());
        connect(&process_, &QProcess::readyReadStandardError, this, &LauncherWatch::keepSaid);
        connect(&process_, &QProcess::finished, this, &LauncherWatch::ended);
        connect(&process_, &QProcess::errorOccurred, this, &LauncherWatch::notStarted);
        clock_.start();
        process_.start();
    }

private:
    // Only failures within this many milliseconds of the start are taken as the launcher's own.
    static constexpr qint64 kVerdictMs = 10000;

    void keepSaid() {
        said_ += process_.readAllStandardError();
        if (said_.size() > 4096) said_ = said_.right(4096);
    }
    void ended(int code, QProcess::ExitStatus status) {
        keepSaid();
        if ((status != QProcess::NormalExit || code != 0) && clock_.elapsed() < kVerdictMs) {
            // For example, standard error ending "x\nno handler\n" yields "no handler"; when
            // nothing was written, the exit code is reported instead.
            const QByteArray last = said_.trimmed().split('\n').back().trimmed();
            giveUp(last.isEmpty() ? QStringLiteral("%1 ended with code %2")
                                        .arg(QDir::toNativeSeparators(launcher_))
                                        .arg(code)
                                  : QString::fromLocal8Bit(last));
        }
        deleteLater();
    }
    void notStarted(QProcess::ProcessError error) {
        // Other errors are left to ended, which sees crashes through the exit status.
        if (error != QProcess::FailedToStart) return;
        giveUp(QStringLiteral("%1 could not be started (%2)")
                   .arg(QDir::toNativeSeparators(launcher_), process_.errorString()));
        deleteLater();
    }
    void giveUp(const QString& reason) {
        // std::exchange clears the callback before calling it, so the reason is reported at most
        // once.
        if (failed_) std::exchange(failed_, nullptr)(reason);
    }

    QString launcher_;
    std::function<void(const QString& reason)> failed_;
    QProcess process_;
    QByteArray said_;
    QElapsedTimer clock_;
};
#endif

}  // namespace

Dialogs& dialogs() {
    static QtDialogs qtDialogs;
    return installed ? *installed : qtDialogs;
}

void setDialogs(Dialogs* replacement) {
    installed = replacement;
}

void QtDialogs::message(QWidget* parent, const QString& text, const QString& caption, Icon icon) {
    QMessageBox box(toQtIcon(icon), captionOrTitle(caption), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& text, const QString& caption, Icon icon) {
    QMessageBox box(toQtIcon(icon), captionOrTitle(caption), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // No is both the default and the Escape answer, so Enter or Escape alone never says yes.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::inputBox(QWidget* parent, const QString& prompt, const QString& caption,
                            const QString& defaultText) {
    bool accepted = false;
    const QString text = QInputDialog::getText(parent, captionOrTitle(caption), prompt,
                                               QLineEdit::Normal, defaultText, &accepted);
    return accepted ? text : QString();
}

QString QtDialogs::openFileName(QWidget* parent, const QString& title, const QString& defaultSuffix,
                                const QString& lastName) {
    return runFileDialog(parent, QFileDialog::AcceptOpen, title, defaultSuffix, lastName);
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& title, const QString& defaultSuffix,
                                const QString& lastName) {
    return runFileDialog(parent, QFileDialog::AcceptSave, title, defaultSuffix, lastName);
}

void QtDialogs::startEditor(const QString& fileName,
                            std::function<void(const QString& reason)> failed) {
#ifdef Q_OS_WIN
    // "notepad.exe <report>", maximised; it inherits the working folder.
    QProcess editor;
    editor.setProgram(QStringLiteral("notepad.exe"));
    editor.setArguments({fileName});
    editor.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        arguments->startupInfo->wShowWindow = SW_SHOWMAXIMIZED;
    });
    // Only a failure to start is reported, immediately; Notepad is not watched afterwards.
    if (!editor.startDetached())
        failed(QStringLiteral("notepad.exe could not be started (%1)").arg(editor.errorString()));
#else
    // The name is resolved against the working folder so both the launcher and the file URL get a
    // full path.
    const QString path = QDir::current().absoluteFilePath(fileName);
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        // Without xdg-open, Qt's desktop services try to open the file, and a refusal is reported
        // at once.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            failed(QStringLiteral("the desktop has no program to open text files"));
        return;
    }
    // The watcher owns itself from here: it deletes itself and may call `failed` later from the
    // event loop.
    new LauncherWatch(launcher, path, std::move(failed));
#endif
}

QString QtDialogs::printPage(QWidget* parent, const QString& title, const QString& html) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    // A cancelled print dialog counts as success; the empty string means no error.
    if (dialog.exec() != QDialog::Accepted) return QString();
    QTextDocument page;
    page.setHtml(html);
    page.print(&printer);
    if (printer.printerState() == QPrinter::Error)
        return QStringLiteral("the printer %1 refused it").arg(printer.printerName());
    return QString();
}

std::unique_ptr<ProgressWindow> QtDialogs::startProgress(QWidget* parent, const QString& text,
                                                   qint64 maximum) {
    return std::make_unique<QtProgress>(parent, text, maximum);
}

}  // namespace raffolo
