#include "scripteddialogs.h"

namespace raffolo {

namespace {
// Holds a reference to the ScriptedDialogs that made it, so it must not outlive that object.
class ScriptedProgress : public ProgressWindow {
public:
    explicit ScriptedProgress(ScriptedDialogs& owner) : owner_(owner) {}
    bool update(qint64 value) override {
        ++owner_.progressUpdates;
        if (owner_.onProgress) owner_.onProgress(value);
        // The count rises before the check: with cancelProgressAfter 3, calls 1 and 2 return true
        // and call 3 returns false; any negative value never cancels.
        return owner_.cancelProgressAfter < 0 ||
               owner_.progressUpdates < owner_.cancelProgressAfter;
    }

private:
    ScriptedDialogs& owner_;
};
}  // namespace

ScriptedDialogs::ScriptedDialogs() {
    setDialogs(this);
}
ScriptedDialogs::~ScriptedDialogs() {
    setDialogs(nullptr);
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Shown& s : shown)
        if (s.kind == QLatin1String("message")) texts << s.text;
    return texts;
}

void ScriptedDialogs::record(Shown entry) {
    shown.push_back(entry);
    // onShown runs after the entry is stored, so it already finds the entry in shown.
    if (onShown) onShown(entry);
}

void ScriptedDialogs::message(QWidget*, const QString& text, const QString& caption, Icon icon) {
    record({QStringLiteral("message"), text, caption, icon, {}});
}

bool ScriptedDialogs::askYesNo(QWidget*, const QString& text, const QString& caption, Icon icon) {
    record({QStringLiteral("question"), text, caption, icon, {}});
    if (yesNoAnswers.empty()) return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::inputBox(QWidget*, const QString& prompt, const QString& caption,
                                  const QString& defaultText) {
    record({QStringLiteral("input"), prompt, caption, Icon::None, defaultText});
    if (inputAnswers.empty()) return QString();
    const QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::printPage(QWidget*, const QString& title, const QString& html) {
    // The page's HTML is kept as the text; the result is whatever printFailure holds.
    record({QStringLiteral("print"), html, title, Icon::None, {}});
    return printFailure;
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& title, const QString& defaultSuffix,
                                      const QString&) {
    // Both file dialogs draw from the one fileAnswers queue and record the title as both text and
    // caption.
    record({QStringLiteral("open"), title, title, Icon::None, defaultSuffix});
    if (fileAnswers.empty()) return QString();
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& title, const QString& defaultSuffix,
                                      const QString&) {
    record({QStringLiteral("save"), title, title, Icon::None, defaultSuffix});
    if (fileAnswers.empty()) return QString();
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

void ScriptedDialogs::startEditor(const QString& fileName,
                                  std::function<void(const QString& reason)> failed) {
    record({QStringLiteral("editor"), fileName, {}, Icon::None, {}});
    // failed is called at once, before startEditor returns; nothing is called when the editor
    // starts.
    if (!editorStarts) failed(QStringLiteral("no text editor is set up"));
}

std::unique_ptr<ProgressWindow> ScriptedDialogs::startProgress(QWidget*, const QString&, qint64) {
    // The text and the maximum are not kept.
    return std::make_unique<ScriptedProgress>(*this);
}

}  // namespace raffolo
