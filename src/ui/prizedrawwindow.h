#pragma once
// The prize draw window, the operator's side of a draw held in front of a
// room: the event's title and the prize list, then Draw Now (a prize draw of
// the current database, run as the pick button's) or Seal (in advance, to
// run from the Draws window); after the draw the prizes with their winners
// and the reserves, Mark Absent on a winner, the room's screen, and the
// winners' notice as a report and as a page to print. Everything that goes
// wrong is said here, never on the room's screen.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "pick/prizedraw.h"
#include "pick/sealeddraw.h"
#include "ui/roomscreen.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace raffolo {

class PrizeListEditor;
struct WinnersNoticeOptions;

class PrizeDrawWindow : public QWidget {
    Q_OBJECT

public:
    explicit PrizeDrawWindow(QWidget* parent = nullptr);

    // Shows prize draw `draw` of the draw log as it is now, here and on the
    // room's screen.
    void showDraw(std::int64_t draw);
    // The room's screen, when it is open.
    RoomScreen* roomScreen() const { return room_; }

private:
    // The list as typed, when it can be drawn; otherwise says why not.
    std::optional<PrizeList> drawableList();
    void drawNow();
    void seal();
    void markAbsent();
    void openRoomScreen();
    void writeNotice();
    void printNotice();
    WinnersNoticeOptions noticeOptions() const;
    bool haveDraw();  // says so when there is none
    void showResults();
    void showOnRoomScreen();
    void showLogFingerprint();
    void listScreens();

    QLineEdit* event_;
    PrizeListEditor* editor_;
    QTreeWidget* results_;
    QLabel* status_;
    QLabel* logFingerprint_;
    QComboBox* screens_;
    QCheckBox* masked_;
    std::optional<PrizeDraw> draw_;
    std::optional<SealedDraw> sealed_;  // sealed here, waiting for its run
    QPointer<RoomScreen> room_;
};

}  // namespace raffolo
