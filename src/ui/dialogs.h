#pragma once
// Every modal question and message of the program goes through Dialogs, so
// that tests can script the user's answers. The Qt implementation is
// QtDialogs; tests install a scripted one with setDialogs().

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace raffolo {

// The title that message boxes without a caption of their own carry.
inline const char* const kProgramTitle = "Raffolo";

// A long-running command's progress window; update() returns false once the
// user has asked to stop.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual bool update(qint64 value) = 0;
};

class Dialogs {
public:
    enum class Icon { None, Information, Question, Warning, Critical };

    virtual ~Dialogs() = default;

    // A modal box with an OK button; an empty caption means kProgramTitle.
    virtual void message(QWidget* parent, const QString& text, const QString& caption = QString(),
                         Icon icon = Icon::None) = 0;
    // A modal Yes/No box whose default button is No; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& caption,
                          Icon icon) = 0;
    // A modal input box; the typed text, or the empty text when cancelled.
    virtual QString inputBox(QWidget* parent, const QString& prompt, const QString& caption,
                             const QString& defaultText) = 0;
    // File dialogs starting at `lastName`: the chosen path, or the empty
    // text when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title,
                                 const QString& defaultSuffix, const QString& lastName) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title,
                                 const QString& defaultSuffix, const QString& lastName) = 0;
    // Starts the text editor on a report in the working folder, without
    // waiting. When it cannot be started, `failed` runs with the reason: at
    // once, or as soon as the launcher gives up.
    virtual void startEditor(const QString& fileName,
                             std::function<void(const QString& reason)> failed) = 0;
    // Asks which printer and prints `html`, a page of rich text, as the
    // document `title`: the empty text when printed or cancelled, otherwise
    // why it could not be printed.
    virtual QString printPage(QWidget* parent, const QString& title, const QString& html) = 0;
    // A progress window with a Cancel button for work from 0 to `maximum`.
    virtual std::unique_ptr<ProgressWindow> startProgress(QWidget* parent, const QString& text,
                                                    qint64 maximum) = 0;
};

// The dialogs in use; QtDialogs unless a test installed its own.
Dialogs& dialogs();
// Installs `replacement` (not owned); nullptr goes back to QtDialogs.
void setDialogs(Dialogs* replacement);

}  // namespace raffolo
