/*
 * Declares QtDialogs, the Dialogs implementation built on Qt's message boxes and its input, file,
 * print and progress dialogs; dialogs() hands out one of these unless setDialogs installed
 * another.
 */
#pragma once
// Dialogs shown with Qt's message boxes, input dialogs and file dialogs.

#include "ui/dialogs.h"

namespace raffolo {

class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& caption,
                     const QString& defaultText) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& defaultSuffix,
                         const QString& lastName) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& defaultSuffix,
                         const QString& lastName) override;
    // Returns without waiting; outside Windows, `failed` may run later from the event loop, at
    // most once.
    void startEditor(const QString& fileName,
                     std::function<void(const QString& reason)> failed) override;
    // Returns an empty string on success or cancel, and otherwise the reason printing failed.
    QString printPage(QWidget* parent, const QString& title, const QString& html) override;
    std::unique_ptr<ProgressWindow> startProgress(QWidget* parent, const QString& text,
                                            qint64 maximum) override;
};

}  // namespace raffolo
