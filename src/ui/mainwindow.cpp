/*
 * Builds and drives the main window: a form of boxes for one person record, the record count, a
 * results list, the draw log fingerprint and a grid of command buttons, all placed in twips
 * through layout_. The constructor runs its steps in a fixed order (boxes and frames, count and
 * results, buttons, placement and growth, keyboard order, signals) because each later step uses
 * widgets the earlier ones stored in members. The form mirrors appState().currentPerson: fillBoxes
 * copies the record into the boxes, collectRecord copies the boxes back, and clearForm empties
 * them. Each activation reapplies the default database, recounts the records, and then either
 * restarts browsing or loads the record being edited.
 */
#include "ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>

#include "commands/browse.h"
#include "text/datetext.h"
#include "text/numbers.h"
#include "ui/activationtracker.h"
#include "ui/dialogs.h"
#include "ui/drawsignals.h"
#include "ui/errorboundary.h"
#include "ui/growingwindow.h"
#include "ui/resultlistmodel.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

namespace {

// Turns a caption into a spoken name: "&New" becomes "New" and "Last Name:" becomes "Last Name",
// while "Omit?" and "MI." stay as they are.
QString accessibleCaption(const char* caption) {
    QString text = QString::fromLatin1(caption);
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text;
}

// The main window's title: the program and its version.
QString programTitle() {
    // RAFFOLO_VERSION must expand to a string literal, which is joined to the title at compile
    // time.
    return QStringLiteral("Raffolo " RAFFOLO_VERSION);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBegin"));
    setWindowTitle(programTitle());
    createRecordBoxes();
    createCountAndResults();
    createButtons();
    placeControls();
    setKeyboardOrder();
    connectSignals();
    ActivationTracker::instance().track(this, [this] { activate(); });
}

// Every box starts out holding one space. The label's name is "lbl" plus the box name from its
// fourth character on, so "txtCode" gives "lblCode". With a null caption no label is made, the
// label position is ignored, and label is left untouched.
QLineEdit* MainWindow::addBox(const char* name, const char* caption, int left, int top, int width,
                              int height, int labelLeft, int labelTop, QLabel** label) {
    auto* box = new QLineEdit(QStringLiteral(" "), this);
    box->setObjectName(QString::fromLatin1(name));
    if (caption) {
        auto* captionLabel = new QLabel(QString::fromLatin1(caption), this);
        captionLabel->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name + 3));
        styleCaptionLabel(captionLabel);
        captionLabel->setBuddy(box);
        box->setAccessibleName(accessibleCaption(caption));
        layout_.placeLabel(captionLabel, labelLeft, labelTop);
        if (label) *label = captionLabel;
    }
    layout_.place(box, left, top, width, height);
    return box;
}

void MainWindow::createRecordBoxes() {
    // Frames first, so that they lie beneath the controls they surround.
    const QRect frames[] = {
        {120, 120, 6975, 3255}, {120, 3480, 3855, 2655}, {4080, 3480, 3015, 3015}};
    const char* frameNames[] = {"frmRecord", "frmResults", "frmButtons"};
    // Pointers to the frame members let one loop create all three frames, following the order of
    // frames and frameNames.
    QFrame** frameMembers[] = {&frmRecord_, &frmResults_, &frmButtons_};
    for (int i = 0; i < 3; ++i) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QString::fromLatin1(frameNames[i]));
        frame->setFrameShape(QFrame::Box);
        layout_.place(frame, frames[i].left(), frames[i].top(), frames[i].width(),
                      frames[i].height());
        *frameMembers[i] = frame;
    }

    txtCode_ = addBox("txtCode", "Code:", 1080, 240, 1455, 285, 240, 270);
    txtLastName_ = addBox("txtLastName", "Last Name:", 1080, 600, 1455, 285, 240, 630);
    txtFirstName_ = addBox("txtFirstName", "First Name:", 3480, 600, 1455, 285, 2640, 630);
    txtMI_ = addBox("txtMI", "MI.", 5280, 600, 495, 285, 5010, 630);
    txtAddress1_ = addBox("txtAddress1", "Address:", 1080, 960, 4695, 285, 240, 990);
    // The second address line has no caption of its own, so its spoken name is set here.
    txtAddress2_ = addBox("txtAddress2", nullptr, 1080, 1320, 4695, 285, 0, 0);
    txtAddress2_->setAccessibleName(QStringLiteral("Address, second line"));
    txtCity_ = addBox("txtCity", "City:", 1080, 1680, 2175, 285, 240, 1710);
    txtState_ = addBox("txtState", "State:", 3840, 1680, 615, 285, 3360, 1710);
    txtZip_ = addBox("txtZip", "Zip:", 4920, 1680, 855, 285, 4560, 1710);
    txtEmail_ = addBox("txtEmail", "Email:", 1080, 2040, 4695, 285, 240, 2070);
    txtPhone_ = addBox("txtPhone", "Phone:", 1080, 2400, 1215, 285, 240, 2430);

    txtNotes_ = new QPlainTextEdit(QStringLiteral(" "), this);
    txtNotes_->setObjectName(QStringLiteral("txtNotes"));
    txtNotes_->setAccessibleName(QStringLiteral("Notes"));
    // Tab moves to the next control instead of typing a tab into the notes.
    txtNotes_->setTabChangesFocus(true);
    auto* notesLabel = new QLabel(QStringLiteral("Notes:"), this);
    notesLabel->setObjectName(QStringLiteral("lblNotes"));
    styleCaptionLabel(notesLabel);
    notesLabel->setBuddy(txtNotes_);
    layout_.placeLabel(notesLabel, 240, 2790);
    layout_.place(txtNotes_, 1080, 2760, 4695, 495);
    keepFrameWhole(txtNotes_);

    // These four right-hand boxes hand back their labels, so that placeControls can move the
    // labels along with the boxes.
    txtDateEntered_ = addBox("txtDateEntered", "Date Entered:", 6000, 1080, 975, 285, 6000, 840,
                             &lblDateEntered_);
    txtLastPicked_ =
        addBox("txtLastPicked", "Last Picked:", 6000, 1800, 975, 285, 6000, 1560, &lblLastPicked_);
    txtTimesPicked_ = addBox("txtTimesPicked", "Times Picked:", 6000, 2520, 975, 285, 6000, 2280,
                             &lblTimesPicked_);
    txtOmit_ = addBox("txtOmit", "Omit?", 6480, 3000, 495, 285, 6000, 3030, &lblOmit_);
}

void MainWindow::createCountAndResults() {
    lblTotalRecords_ = new QLabel(QStringLiteral("Total Records:"), this);
    lblTotalRecords_->setObjectName(QStringLiteral("lblTotalRecords"));
    styleCaptionLabel(lblTotalRecords_);
    layout_.placeLabel(lblTotalRecords_, 6000, 240);
    recordCount_ = new QLabel(this);
    recordCount_->setObjectName(QStringLiteral("Label16"));
    // The count shows 0 until a database is counted on activation.
    showCount(0);
    layout_.place(recordCount_, 6000, 480, 975, 255);

    auto* resultsLabel = new QLabel(QStringLiteral("Results:"), this);
    resultsLabel->setObjectName(QStringLiteral("lblResults"));
    styleCaptionLabel(resultsLabel);
    styleHeading(resultsLabel);
    layout_.placeLabel(resultsLabel, 240, 3600);
    resultsList_ = new QListView(this);
    resultsList_->setObjectName(QStringLiteral("List1"));
    // Every line is one row of the same height: the view need not measure
    // each of a large pick's lines.
    resultsList_->setUniformItemSizes(true);
    resultsList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The results list is read-only, and the model is owned by the view, so it is deleted with it.
    results_ = new ResultListModel(resultsList_);
    resultsList_->setModel(results_);
    resultsList_->setAccessibleName(QStringLiteral("Results of the last random pick"));
    resultsLabel->setBuddy(resultsList_);
    layout_.place(resultsList_, 240, 3840, 3615, 2205);
    keepFrameWhole(resultsList_);

    // Under the results, beside Database: the draw log's fingerprint, for the
    // audience to note before a pick and an auditor to look for afterwards.
    // Placed empty, so that its text never changes the window's scale.
    logFingerprint_ = new QLabel(this);
    logFingerprint_->setObjectName(QStringLiteral("lblLogFingerprint"));
    logFingerprint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout_.place(logFingerprint_, 240, 6240, 2400, 255);
}

void MainWindow::createButtons() {
    // Each entry holds a pointer to the member that stores the button and a pointer to its
    // command, so one loop can create, place, connect and store every button; every button is 255
    // twips high.
    struct ButtonSpec {
        const char* name;
        const char* caption;
        const char* tooltip;  // nullptr: none
        int left;
        int top;
        int width;
        QPushButton* MainWindow::*member;
        void (MainWindow::*command)();
    };
    // In keyboard order.
    static const ButtonSpec buttons[] = {
        {"cmdNew", "&New", "Add new records.", 4200, 3600, 1215, &MainWindow::cmdNew_,
         &MainWindow::newRecord},
        {"cmdEdit", "&Edit", "Edit current record.", 4200, 3960, 1215, &MainWindow::cmdEdit_,
         &MainWindow::editRecord},
        {"cmdUpdate1", "&Save Single", "Save record.", 4200, 4320, 1215, &MainWindow::cmdUpdate1_,
         &MainWindow::saveSingle},
        {"cmdUpdate2", "&Multi-Save", "Save multiple copies of current record.", 4200, 4680, 1215,
         &MainWindow::cmdUpdate2_, &MainWindow::multiSave},
        {"cmdDelete", "&Delete", "Delete current record.", 4200, 5040, 1215,
         &MainWindow::cmdDelete_, &MainWindow::deleteRecord},
        {"cmdAllDelete", "&All Delete", "Delete ALL records.", 4200, 5400, 1215,
         &MainWindow::cmdAllDelete_, &MainWindow::deleteAll},
        {"cmdPick", "&Raffolo", "Random Pick.", 4200, 5760, 1215, &MainWindow::cmdPick_,
         &MainWindow::pick},
        {"cmdResults", "Print &Results", "Print Results.", 5760, 3600, 1215,
         &MainWindow::cmdResults_, &MainWindow::printResults},
        {"cmdList", "Print &Listing", "Print Listing.", 5760, 3960, 1215, &MainWindow::cmdList_,
         &MainWindow::printListing},
        {"cmdClear", "&Clear Omits", "Clear Omitted People.", 5760, 4320, 1215,
         &MainWindow::cmdClear_, &MainWindow::clearOmits},
        {"cmdImpExp", "&Import/Export", "Import/Export records.", 5760, 4680, 1215,
         &MainWindow::cmdImpExp_, &MainWindow::importExport},
        {"cmdHistory", "&View History", nullptr, 5760, 5040, 1215, &MainWindow::cmdHistory_,
         &MainWindow::viewHistory},
        {"cmdSort", "A&lphabetize", nullptr, 5760, 5400, 1215, &MainWindow::cmdSort_,
         &MainWindow::alphabetize},
        {"cmdQuit", "&Quit", "Quit", 5760, 5760, 1215, &MainWindow::cmdQuit_, &MainWindow::quit},
        {"cmdSource", "Database", nullptr, 2760, 6240, 1215, &MainWindow::cmdSource_,
         &MainWindow::chooseSource},
        {"cmdBack1", "|<", "Beginning Of File.", 4200, 6120, 495, &MainWindow::cmdBack1_,
         &MainWindow::firstRecord},
        {"cmdBack2", "<", "Back One.", 4920, 6120, 495, &MainWindow::cmdBack2_,
         &MainWindow::previousRecord},
        {"cmdFront2", ">", "Forward One.", 5760, 6120, 495, &MainWindow::cmdFront2_,
         &MainWindow::nextRecord},
        {"cmdFront1", ">|", "End Of File.", 6480, 6120, 495, &MainWindow::cmdFront1_,
         &MainWindow::lastRecord},
    };
    // buttonOrder_ keeps the table's order, and both setKeyboardOrder and placeControls follow it.
    for (const ButtonSpec& entry : buttons) {
        QPushButton* button = makeButton(this, entry.name, entry.caption, entry.tooltip);
        layout_.place(button, entry.left, entry.top, entry.width, 255);
        connect(button, &QPushButton::clicked, this, entry.command);
        this->*entry.member = button;
        buttonOrder_.push_back(button);
    }
    // The browsing buttons' captions are symbols; give them spoken names.
    cmdBack1_->setAccessibleName(QStringLiteral("First record"));
    cmdBack2_->setAccessibleName(QStringLiteral("Previous record"));
    cmdFront2_->setAccessibleName(QStringLiteral("Next record"));
    cmdFront1_->setAccessibleName(QStringLiteral("Last record"));
    pressOnEscape(this, cmdQuit_);

    // The draw windows have no button of their own here, where every place
    // is taken: they are on the window's menu (the right mouse button, or
    // the menu key on the window) and on keys of their own.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    const struct {
        const char* name;
        const char* caption;
        Qt::Key key;
        void (MainWindow::*command)();
    } entries[] = {
        {"actDraws", "&Draws...", Qt::Key_F8, &MainWindow::viewDraws},
        {"actPrizeDraw", "Pri&ze Draw...", Qt::Key_F9, &MainWindow::viewPrizeDraw},
    };
    for (const auto& entry : entries) {
        auto* action = new QAction(QString::fromLatin1(entry.caption), this);
        action->setObjectName(QString::fromLatin1(entry.name));
        // By default a QAction's shortcut works while this window is the active one, so F8 and F9
        // need no button.
        action->setShortcut(QKeySequence(entry.key));
        connect(action, &QAction::triggered, this, entry.command);
        addAction(action);
    }
}

void MainWindow::placeControls() {
    layout_.finish(7215, 6615);
    // Enlarged, the window gives its room to the results: the buttons keep
    // to the right beside them, Database under them, and the right-hand
    // column of the record to the right.
    std::vector<Following> following = {{resultsList_, Grows},
                                        {frmResults_, Grows},
                                        {frmRecord_, GrowsWide},
                                        {frmButtons_, MovesRight}};
    // Every button keeps to the right; only Database, which sits under the results, also keeps to
    // the bottom.
    for (QPushButton* button : buttonOrder_)
        following.push_back({button, button == cmdSource_ ? MovesRight | MovesDown : MovesRight});
    // The fingerprint sits under the results, so it moves down as they grow.
    following.push_back({logFingerprint_, MovesDown});
    for (QWidget* control : std::initializer_list<QWidget*>{
             txtDateEntered_, txtLastPicked_, txtTimesPicked_, txtOmit_, recordCount_})
        following.push_back({control, MovesRight});
    for (QWidget* label : std::initializer_list<QWidget*>{
             lblDateEntered_, lblLastPicked_, lblTimesPicked_, lblOmit_, lblTotalRecords_})
        following.push_back({label, MovesRight});
    letGrow(this, following);
    tipCutLines(resultsList_);
}

// Tab runs through the record boxes top to bottom, then the results, then every button in the
// table's order; each setTabOrder call links the previous widget to the next one.
void MainWindow::setKeyboardOrder() {
    QWidget* order[] = {
        txtCode_,        txtLastName_,   txtFirstName_,   txtMI_,    txtAddress1_, txtAddress2_,
        txtCity_,        txtState_,      txtZip_,         txtEmail_, txtPhone_,    txtNotes_,
        txtDateEntered_, txtLastPicked_, txtTimesPicked_, txtOmit_,  resultsList_};
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
    for (QPushButton* button : buttonOrder_) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
}

void MainWindow::connectSignals() {
    // Every change to the Omit box, whether typed or set in code, runs the rule.
    connect(txtOmit_, &QLineEdit::textChanged, this, &MainWindow::applyOmitRule);
    // The Draws window runs its sealed draws here, as the pick button's
    // command, and says when it has sealed one.
    connect(&DrawSignals::instance(), &DrawSignals::runSealedRequested, this,
            &MainWindow::runSealedDraw);
    connect(&DrawSignals::instance(), &DrawSignals::logChanged, this,
            &MainWindow::showLogFingerprint);
    connect(&DrawSignals::instance(), &DrawSignals::runPrizeDrawRequested, this,
            &MainWindow::runPrizeDraw);
}

// ---- Field operations -------------------------------------------------------

std::vector<std::pair<QLineEdit*, PersonField>> MainWindow::lineBoxes() const {
    // These are the boxes whose text is copied straight to and from a field; notes, times picked
    // and omit are handled separately in fillBoxes and collectRecord.
    return {{txtCode_, PersonField::Code},
            {txtLastName_, PersonField::LastName},
            {txtFirstName_, PersonField::FirstName},
            {txtMI_, PersonField::MI},
            {txtAddress1_, PersonField::Address1},
            {txtAddress2_, PersonField::Address2},
            {txtCity_, PersonField::City},
            {txtState_, PersonField::State},
            {txtZip_, PersonField::Zip},
            {txtEmail_, PersonField::Email},
            {txtPhone_, PersonField::Phone},
            {txtDateEntered_, PersonField::DateEntered},
            {txtLastPicked_, PersonField::LastPicked}};
}

// plainTimesPicked chooses plainNumberText over signedNumberText, and edit mode asks for the plain
// form. shown_ records the path and record number now on the form for showsCurrentRecord, and
// repaint draws the boxes at once instead of waiting for the next event.
void MainWindow::fillBoxes(bool plainTimesPicked) {
    const PersonRecord& p = appState().currentPerson;
    for (const auto& [box, field] : lineBoxes()) box->setText(toQString(p.field(field)));
    showNotes(toQString(p.field(PersonField::Notes)));
    const double times = p.timesPicked();
    txtTimesPicked_->setText(QString::fromStdString(plainTimesPicked ? plainNumberText(times)
                                                                     : signedNumberText(times)));
    txtOmit_->setText(toQString(p.field(PersonField::Omit)));
    showFromStart();
    shown_ = {appState().databasePath, appState().currentRecord};
    repaint();
}

// Record 0 never counts as shown, and the same record number in another database does not match.
bool MainWindow::showsCurrentRecord() const {
    const AppState& state = appState();
    return shown_.record != 0 && shown_.record == state.currentRecord &&
           shown_.path == state.databasePath;
}

void MainWindow::showRecord() {
    fillBoxes(false);
}

// The Omit box is set to "N", and the nested run of the rule leaves that text unchanged. shown_ is
// reset, so the emptied form stands for no record.
void MainWindow::clearForm(const QString& dateEntered) {
    for (QLineEdit* box :
         {txtCode_, txtLastName_, txtFirstName_, txtMI_, txtAddress1_, txtAddress2_, txtCity_,
          txtState_, txtZip_, txtEmail_, txtPhone_, txtLastPicked_, txtTimesPicked_})
        box->clear();
    showNotes(QString());
    txtDateEntered_->setText(dateEntered);
    txtOmit_->setText(QStringLiteral("N"));
    showFromStart();
    shown_ = {};
}

void MainWindow::showFromStart() {
    // A box narrower than its full-width field shows the field's beginning.
    for (const auto& [box, field] : lineBoxes()) box->setCursorPosition(0);
    txtTimesPicked_->setCursorPosition(0);
    txtOmit_->setCursorPosition(0);
    txtNotes_->moveCursor(QTextCursor::Start);
}

void MainWindow::clearForm() {
    clearForm(QString::fromStdString(dateText()));
}

// Every field is written into currentPerson before times picked is checked, so a false return
// leaves the other fields already set. Times picked is rounded half to even: "2.5" gives 2 and
// "3.5" gives 4. The negated range test also rejects a value that is not a number, because every
// comparison with such a value is false.
bool MainWindow::collectRecord() {
    PersonRecord& p = appState().currentPerson;
    for (const auto& [box, field] : lineBoxes()) p.setField(field, toFileText(box->text()));
    p.setField(PersonField::Omit, toFileText(txtOmit_->text()));
    p.setField(PersonField::Notes, toFileText(notesText()));
    const double times = roundHalfEven(numericValue(toFileText(txtTimesPicked_->text())));
    if (!(times >= std::numeric_limits<std::int32_t>::min() &&
          times <= std::numeric_limits<std::int32_t>::max()))
        return false;
    p.setTimesPicked(static_cast<std::int32_t>(times));
    return true;
}

QString MainWindow::notesText() const {
    const QString text = typedNotes();
    // Notes shown and left unchanged keep their own line breaks (a lone LF
    // or CR from a file written elsewhere), so the record keeps its bytes.
    return text == shownNotes_.typed ? shownNotes_.stored : text;
}

QString MainWindow::typedNotes() const {
    // The raw text keeps no-break spaces, which the plain text turns into
    // spaces; line breaks are stored as CR LF.
    QString text = txtNotes_->document()->toRawText();
    // The document holds a paragraph separator between blocks and a line separator for a soft
    // break, and both become CR LF. Example: notes shown as the two lines a and b give "a\r\nb".
    text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    text.replace(QChar(QChar::LineSeparator), QStringLiteral("\r\n"));
    return text;
}

void MainWindow::showNotes(const QString& stored) {
    txtNotes_->setPlainText(stored);
    // Both the stored text and its typed form are kept. Example: stored "a\nb" reads back as typed
    // "a\r\nb", and notesText returns "a\nb" for as long as the box still holds that text.
    shownNotes_ = {stored, typedNotes()};
}

void MainWindow::finishChange() {
    // After a change, the count, title and fingerprint are refreshed, the form is emptied with
    // today's date, and focus returns to New.
    showRecordCount();
    clearForm();
    repaint();
    cmdNew_->setFocus();
}

void MainWindow::showRecordCount() {
    showCount(appState().recordCount);
    showDatabaseName();
    showLogFingerprint();
}

void MainWindow::showLogFingerprint() {
    const LogFingerprintText text = drawLogFingerprintText();
    logFingerprint_->setText(text.shown);
    // The tooltip repeats the text so it can be read in full when the label is too narrow to show
    // it all; the spoken form goes to assistive technology.
    logFingerprint_->setToolTip(text.shown);
    logFingerprint_->setAccessibleName(text.spoken);
}

void MainWindow::showDatabaseName() {
    const AppState& state = appState();
    const QString title = programTitle();
    // With no database, the title is the program name alone and the path texts are emptied.
    // Otherwise the title adds the file name, and the full display path goes to the description
    // and to the count's tooltip.
    if (state.databasePath.empty()) {
        setWindowTitle(title);
        setAccessibleDescription(QString());
        recordCount_->setToolTip(QString());
        return;
    }
    const QString path = displayPath(state.databasePath);
    setWindowTitle(title + QStringLiteral(" - ") + QFileInfo(path).fileName());
    setAccessibleDescription(QStringLiteral("Current database: ") + path);
    recordCount_->setToolTip(path);
}

void MainWindow::showCount(std::int64_t records) {
    const QString count = QString::number(records);
    recordCount_->setText(count);
    // Assistive technology reads the name: let it carry the number too.
    recordCount_->setAccessibleName(QStringLiteral("Total Records: %1").arg(count));
}

void MainWindow::applyOmitRule() {
    // Each step reads the box as it is now; setting the text runs this rule
    // again, nested, which changes nothing on a text that already obeys it.
    // Upper case one character at a time, so that a letter whose capital is
    // two letters (the sharp s) stays one character; only spaces count as blank.
    QString upper = txtOmit_->text();
    for (QChar& c : upper) c = c.toUpper();
    if (upper != txtOmit_->text()) txtOmit_->setText(upper);
    const QString now = txtOmit_->text();
    // An empty box counts as blank too, because all_of holds when there are no characters, so
    // emptying the box or typing only spaces gives "N".
    if (std::all_of(now.begin(), now.end(), [](QChar c) { return c == QLatin1Char(' '); }))
        txtOmit_->setText(QStringLiteral("N"));
    // More than one character also falls back to "N": typing "Y" after the "N" already in the box
    // gives "NY", which becomes "N".
    if (txtOmit_->text().size() > 1) txtOmit_->setText(QStringLiteral("N"));
}

// ---- Activation ---------------------------------------------------------------

void MainWindow::activate() {
    AppState& state = appState();
    bool applied = false;
    // The default database is applied inside the error boundary, and it is locked only when one
    // was actually applied.
    guarded(this, [&] {
        applied = applyDefaultDatabase(state, state.files->workingDirectory());
        if (applied) lockCurrentDatabase(state);
    });
    // Any earlier pick's results are dropped, and the form is cleared with the system date as Date
    // Entered.
    results_->clear();
    cmdNew_->setFocus();
    clearForm(toQString(systemDateText()));

    const bool counted = guarded(this, [&] { totalRecords(state); });
    // A failed count shows 0 rather than a number left over from before.
    if (!counted) state.recordCount = 0;
    showRecordCount();
    // tellWhenInUse runs only after a default database was applied here.
    if (applied) tellWhenInUse(this);

    // Outside edit mode, browsing restarts: currentRecord is reset, and it is set to the
    // database's first record only when counting worked. The form stays empty either way.
    if (!state.editMode) {
        state.currentRecord = 0;
        if (counted)
            guarded(this,
                    [&] { state.currentRecord = firstRecordOf(*state.files, state.databasePath); });
        return;
    }
    activateEditMode();
}

void MainWindow::activateEditMode() {
    AppState& state = appState();
    bool loaded = false;
    // If loading fails with an error, activation ends with the cleared form and no message from
    // here.
    if (!guarded(this, [&] { loaded = loadEditedRecord(state); })) return;
    if (!loaded) {
        dialogs().message(this,
                          QStringLiteral("The record being edited (number %1) is no longer in "
                                         "the database \"%2\". The form is empty; Save Single "
                                         "will add what you type as a new record.")
                              .arg(state.currentRecord)
                              .arg(displayPath(state.databasePath)));
        return;
    }
    dialogs().message(this, QStringLiteral("You are entering edit mode!"));
    // Edit mode shows times picked in its plain form.
    fillBoxes(true);
}

// ---- Browsing and Quit --------------------------------------------------------

void MainWindow::browseTo(BrowseStep step) {
    bool moved = false;
    // The form is refilled only when browse ran without error and reported a move.
    if (guarded(this, [&] { moved = browse(appState(), step); }) && moved) showRecord();
}

void MainWindow::firstRecord() {
    browseTo(BrowseStep::First);
}
void MainWindow::previousRecord() {
    browseTo(BrowseStep::Back);
}
void MainWindow::nextRecord() {
    browseTo(BrowseStep::Forward);
}
void MainWindow::lastRecord() {
    browseTo(BrowseStep::Last);
}

void MainWindow::quit() {
    // Every top-level window is asked to close first, so each one gets its close event before the
    // event loop is told to end.
    QApplication::closeAllWindows();
    QApplication::quit();
}

}  // namespace raffolo
