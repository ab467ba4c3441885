#pragma once
// frmBegin, the main window: one person's record in sixteen boxes, the record
// count, the last pick's results, and the buttons of every command.

#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "commands/browse.h"
#include "pick/randompick.h"
#include "records/personrecord.h"
#include "ui/twipslayout.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace raffolo {

class ResultListModel;

// Asks how many people to pick; the number, or none when the answer is
// empty or 0, or (after saying so) not a whole number, 1 or more.
std::optional<std::int64_t> askPeopleCount(QWidget* parent, const QString& prompt,
                                           const QString& caption, const QString& defaultText);

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // The field operations other commands call.
    void showRecord();                           // currentPerson into the boxes
    void clearForm(const QString& dateEntered);  // empty boxes, Omit "N"
    void clearForm();                            // with today's DateText
    // Copies the boxes into currentPerson; false when Times Picked lies
    // outside the signed 32-bit range (that field then keeps its old value).
    bool collectRecord();
    // recordCount into the count label, the draw log's fingerprint into its own.
    void showRecordCount();
    // The draw log's fingerprint as it is now, shown before each pick.
    void showLogFingerprint();

    // Runs the activation behaviour (the tracker calls it).
    void activate();

    // Runs draw `draw` of the draw log, sealed in advance to pick `count`
    // people, with the public value typed at the event: as the pick button's
    // command, into the results list.
    // A prize draw's, with its prize list.
    void runSealedDraw(std::int64_t draw, std::int64_t count, const QString& publicValue,
                       const PrizeList& prizes);
    // Runs a prize draw of `prizes` from the current database, as the pick
    // button's command, into the results list; says what goes wrong over
    // `speaker` (the prize draw window).
    void runPrizeDraw(const PrizeList& prizes, QWidget* speaker);

public slots:
    // Record entry and browsing.
    void newRecord();
    void saveSingle();
    void multiSave();
    void firstRecord();
    void previousRecord();
    void nextRecord();
    void lastRecord();
    void quit();

    // Pick and reports.
    void pick();
    void printResults();
    void printListing();
    void viewHistory();
    void viewDraws();
    void viewPrizeDraw();

    // Maintenance.
    void editRecord();
    void deleteRecord();
    void deleteAll();
    void clearOmits();
    void alphabetize();
    void chooseSource();

    // Exchange.
    void importExport();

private slots:
    void applyOmitRule();

private:
    void createRecordBoxes();
    void createCountAndResults();
    void createButtons();
    void placeControls();
    void setKeyboardOrder();
    void connectSignals();
    void browseTo(BrowseStep step);
    // Runs `request` into the results list, saying its outcome over
    // `speaker`; a prize draw's number goes out once some are drawn.
    void drawPeople(PickRequest request, QWidget* speaker);
    void activateEditMode();
    void fillBoxes(bool plainTimesPicked);
    QString notesText() const;   // the notes box as the record stores it
    QString typedNotes() const;  // the notes box's text, line breaks as CR LF
    void showNotes(const QString& stored);
    void showFromStart();
    void showCount(std::int64_t records);  // every box scrolled to its first character
    // The single-line record boxes and their fields, in file order (Times
    // Picked and Omit have rules of their own).
    std::vector<std::pair<QLineEdit*, PersonField>> lineBoxes() const;
    // After a save or a delete: show the count, clear the boxes, focus New.
    void finishChange();
    void refuseDeleteWithoutRecord();
    // True while the boxes show record currentRecord of the current database.
    bool showsCurrentRecord() const;
    void showDatabaseName();  // the window title, the count's tooltip

    // A record box, with its caption's label unless `caption` is null; the
    // label goes to `label` when that is given.
    QLineEdit* addBox(const char* name, const char* caption, int left, int top, int width,
                      int height, int labelLeft, int labelTop, QLabel** label = nullptr);

    TwipsLayout layout_{this};
    QFrame* frmRecord_ = nullptr;
    QFrame* frmResults_ = nullptr;
    QFrame* frmButtons_ = nullptr;
    // The captions of the right-hand column, which keep to the right as the
    // window grows.
    QLabel* lblDateEntered_ = nullptr;
    QLabel* lblLastPicked_ = nullptr;
    QLabel* lblTimesPicked_ = nullptr;
    QLabel* lblOmit_ = nullptr;
    QLabel* lblTotalRecords_ = nullptr;
    QLineEdit* txtCode_ = nullptr;
    QLineEdit* txtLastName_ = nullptr;
    QLineEdit* txtFirstName_ = nullptr;
    QLineEdit* txtMI_ = nullptr;
    QLineEdit* txtAddress1_ = nullptr;
    QLineEdit* txtAddress2_ = nullptr;
    QLineEdit* txtCity_ = nullptr;
    QLineEdit* txtState_ = nullptr;
    QLineEdit* txtZip_ = nullptr;
    QLineEdit* txtEmail_ = nullptr;
    QLineEdit* txtPhone_ = nullptr;
    QPlainTextEdit* txtNotes_ = nullptr;
    QLineEdit* txtDateEntered_ = nullptr;
    QLineEdit* txtLastPicked_ = nullptr;
    QLineEdit* txtTimesPicked_ = nullptr;
    QLineEdit* txtOmit_ = nullptr;
    QPushButton* cmdNew_ = nullptr;
    QPushButton* cmdEdit_ = nullptr;
    QPushButton* cmdUpdate1_ = nullptr;
    QPushButton* cmdUpdate2_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdAllDelete_ = nullptr;
    QPushButton* cmdPick_ = nullptr;
    QPushButton* cmdResults_ = nullptr;
    QPushButton* cmdList_ = nullptr;
    QPushButton* cmdClear_ = nullptr;
    QPushButton* cmdImpExp_ = nullptr;
    QPushButton* cmdHistory_ = nullptr;
    QPushButton* cmdSort_ = nullptr;
    QPushButton* cmdQuit_ = nullptr;
    QPushButton* cmdSource_ = nullptr;
    QPushButton* cmdBack1_ = nullptr;
    QPushButton* cmdBack2_ = nullptr;
    QPushButton* cmdFront2_ = nullptr;
    QPushButton* cmdFront1_ = nullptr;
    std::vector<QPushButton*> buttonOrder_;  // every button, in keyboard order
    QLabel* recordCount_ = nullptr;
    QLabel* logFingerprint_ = nullptr;
    QListView* resultsList_ = nullptr;
    ResultListModel* results_ = nullptr;
    // The record the boxes show (0: none) and the database it came from.
    struct {
        std::string path;
        std::int32_t record = 0;
    } shown_;
    // The notes as the record held them, and as the box gives them back.
    struct {
        QString stored;
        QString typed;
    } shownNotes_;
};

}  // namespace raffolo
