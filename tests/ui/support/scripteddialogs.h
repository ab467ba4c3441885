#pragma once
// Dialogs for tests: records every box the program shows and answers from
// queues the test fills beforehand, so no test blocks on a modal box.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "ui/dialogs.h"

namespace raffolo {

class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString kind;  // "message", "question", "input", "open", "save", "editor", "print"
        QString text;
        QString caption;
        Icon icon = Icon::None;
        QString defaultText;  // input boxes; the suffix for file dialogs
    };

    // Installs itself on construction and uninstalls on destruction.
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers, used in order. A question with no queued answer gets No (the
    // default button); an input box with none is cancelled (empty text); so
    // is a file dialog with none (empty text).
    std::deque<bool> yesNoAnswers;
    std::deque<QString> inputAnswers;
    std::deque<QString> fileAnswers;
    bool editorStarts = true;  // false: the editor fails at once
    QString printFailure;      // not empty: printing fails for this reason
    // Progress: update() reports a cancel once it has been called this often.
    long long cancelProgressAfter = -1;
    // Runs when a message box is shown (for example to check state mid-command).
    std::function<void(const Shown&)> onShown;
    // Runs at each update of a progress window, with the value shown.
    std::function<void(qint64 value)> onProgress;

    std::vector<Shown> shown;
    QStringList messages() const;  // texts of the message boxes, in order
    void clear() { shown.clear(); }

    void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& caption,
                     const QString& defaultText) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& defaultSuffix,
                         const QString& lastName) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& defaultSuffix,
                         const QString& lastName) override;
    void startEditor(const QString& fileName,
                     std::function<void(const QString& reason)> failed) override;
    QString printPage(QWidget* parent, const QString& title, const QString& html) override;
    std::unique_ptr<ProgressWindow> startProgress(QWidget* parent, const QString& text,
                                            qint64 maximum) override;

    long long progressUpdates = 0;

private:
    void record(Shown entry);
};

}  // namespace raffolo
