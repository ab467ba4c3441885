#pragma once
// frmSource, "Select database source..": makes an existing file (Database) or
// a new one (New) the current database. Each dialog starts from the name
// last chosen in it while this window is open; a cancelled dialog changes
// nothing and says nothing.

#include <QString>
#include <QWidget>

namespace raffolo {

class SourceWindow : public QWidget {
    Q_OBJECT
public:
    explicit SourceWindow(QWidget* parent = nullptr);

public slots:
    void openDatabase();  // Command1
    void newDatabase();   // Command2

private:
    void createControls();

    QString lastOpenName_;
    QString lastNewName_;
};

}  // namespace raffolo
