// Every window shows its captions and explanations whole, clear of their
// neighbours, inside a window that fits the screen; caption colours read on
// light and dark palettes. The suite runs again at 1.5x scaling and at 144
// dpi (see tests/CMakeLists.txt).

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <memory>
#include <vector>

#include "scripteddialogs.h"
#include "testmain.h"
#include "ui/drawcheckwindow.h"
#include "ui/exportwindow.h"
#include "ui/historywindow.h"
#include "ui/prizedrawwindow.h"
#include "ui/importexportwindow.h"
#include "ui/importwindow.h"
#include "ui/resultlistmodel.h"
#include "ui/mainwindow.h"
#include "ui/searchwindow.h"
#include "ui/sourcewindow.h"
#include "ui/uistyle.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// Joins the window's and the control's object names, so a label lblLastName in the window frmBegin
// reads "frmBegin.lblLastName" in a failure message.
QString nameOf(const QWidget* w) {
    return w->window()->objectName() + QLatin1Char('.') + w->objectName();
}

// Frames and rules lie beneath the controls they surround.
bool isBackground(const QWidget* w) {
    // The class name must match exactly, so only plain QFrame instances count; QLabel derives from
    // QFrame and would otherwise be skipped as background too.
    return w->metaObject()->className() == QByteArrayLiteral("QFrame");
}

// Every way a window can hide what a caption says; empty when none.
QStringList clippedCaptions(QWidget* window) {
    // Each entry names one control and what is wrong with it; callers join them into one failure
    // message.
    QStringList faults;
    // Only direct children are taken, so every geometry is in the window's own coordinates and can
    // be compared with window->rect() and with each other; controls nested inside containers are
    // not examined.
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        // A hidden control can hide nothing, so it is skipped both here and as a neighbour below.
        if (!control->isVisible()) continue;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const QSize size = label->size();
            // A wrapping label's size hint says little about its wrapped height, so its height is
            // measured at the width it actually has.
            if (label->wordWrap()) {
                // For example, a label 200 pixels wide that needs three lines of 15 pixels at that
                // width is reported when it is less than 45 pixels tall.
                if (label->heightForWidth(size.width()) > size.height())
                    faults << nameOf(label) + QStringLiteral(": wrapped text taller than it");
            } else if (label->sizeHint().width() > size.width() ||
                       label->sizeHint().height() > size.height()) {
                // Without wrapping, the text must fit in both directions at once.
                faults << nameOf(label) + QStringLiteral(": text larger than it");
            }
            // The label's geometry is in window coordinates, so any part past the window's edge is
            // reported.
            if (!window->rect().contains(label->geometry()))
                faults << nameOf(label) + QStringLiteral(": outside the window");
            // Overlap is tested only from labels, against every other visible control that is not
            // a plain frame; two labels that overlap are therefore reported twice, once from each
            // side.
            for (QWidget* other : controls) {
                if (other == label || !other->isVisible() || isBackground(other)) continue;
                if (label->geometry().intersects(other->geometry()))
                    faults << nameOf(label) + QStringLiteral(" overlaps ") + nameOf(other);
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            if (box->sizeHint().width() > box->width())
                faults << nameOf(box) + QStringLiteral(": caption wider than it");
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // The '&' that marks an access key is not drawn, so it is removed before the caption
            // is measured.
            QString text = button->text();
            text.remove(QLatin1Char('&'));
            // The test is >=, so a caption exactly as wide as its button also counts as clipped.
            if (button->fontMetrics().horizontalAdvance(text) >= button->width())
                faults << nameOf(button) + QStringLiteral(": caption wider than it");
        }
    }
    // availableSize leaves out the parts of the screen that panels and taskbars take, so a window
    // must fit in what is left.
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    if (window->width() > screen.width() || window->height() > screen.height())
        faults << window->objectName() + QStringLiteral(": larger than the screen");
    return faults;
}

}  // namespace

class CaptionsTest : public WindowTest {
    Q_OBJECT

private slots:
    // Each row gives the factor the application font is multiplied by before the windows are
    // built.
    void everyWindowShowsItsCaptionsWhole_data() {
        QTest::addColumn<double>("fontScale");
        QTest::newRow("default font") << 1.0;
        // As a desktop set to 144 dpi draws text, the screen itself unscaled.
        QTest::newRow("font at 144 dpi") << 1.5;
    }

    // Every window is built and laid out under the scaled font, and the captions of all of them
    // are checked together.
    void everyWindowShowsItsCaptionsWhole() {
        QFETCH(double, fontScale);
        const QFont before = QApplication::font();
        QFont larger = before;
        // For example, a 9 point default font becomes 13.5 points in the 1.5 row.
        larger.setPointSizeF(before.pointSizeF() * fontScale);
        QApplication::setFont(larger);
        // The guard restores the font even when a QVERIFY below returns early, so later tests
        // start from the default font.
        const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
        MainWindowSession f;
        // QPointer becomes null when a window deletes itself, which the deletion loop at the end
        // relies on; the main window belongs to the session and is listed without being owned.
        std::vector<QPointer<QWidget>> windows{&f.window};
        windows.emplace_back(new SearchWindow(&f.window));
        windows.emplace_back(new SourceWindow);
        windows.emplace_back(new HistoryWindow);
        windows.emplace_back(ImportExportWindow::open());
        windows.emplace_back(new ImportWindow);
        windows.emplace_back(new ExportWindow);
        windows.emplace_back(new PrizeDrawWindow);
        QStringList faults;
        for (QWidget* w : windows) {
            // A window must be shown and exposed before its layout gives its controls their real
            // sizes.
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            faults << clippedCaptions(w);
        }
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        // The screen size and dpi are put in the message so that a failure in one of the scaled
        // reruns can be told apart.
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("screen %1x%2 at %3 dpi:\n")
                                                  .arg(screen.width())
                                                  .arg(screen.height())
                                                  .arg(f.window.logicalDpiY()) +
                                              faults.join(QLatin1Char('\n'))));
        // Only windows that still exist and are not the main window are deleted; the main window
        // goes with the session, and WindowTest's cleanup closes anything left over.
        for (const QPointer<QWidget>& w : windows)
            if (w && w != &f.window) delete w.data();
    }

    // Each row is the object name of a window that must grow, with the list inside it taking the
    // extra room.
    void threeWindowsGrowAndGiveTheirListsTheRoom_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main") << QStringLiteral("frmBegin");
        QTest::newRow("Locate") << QStringLiteral("frmSearch");
        QTest::newRow("history") << QStringLiteral("frmHistory");
    }

    void threeWindowsGrowAndGiveTheirListsTheRoom() {
        QFETCH(QString, window);
        MainWindowSession f;
        std::unique_ptr<QWidget> other;
        QWidget* w = &f.window;
        // The Locate window gets the main window as its parent, but it is held in a unique_ptr so
        // it is deleted at the end of the row.
        if (window == QLatin1String("frmSearch")) other.reset(w = new SearchWindow(&f.window));
        if (window == QLatin1String("frmHistory")) other.reset(w = new HistoryWindow);
        auto* list = w->findChild<QAbstractItemView*>(
            QString::fromLatin1(window == QLatin1String("frmSearch") ? "lbResults" : "List1"));
        QVERIFY(list);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QSize smallest = w->size();
        const QSize listBefore = list->size();
        // The size on first show must be the smallest size the window allows, and the window must
        // be able to grow past it in both directions.
        QCOMPARE(w->minimumSize(), smallest);
        QVERIFY(w->maximumWidth() > smallest.width() && w->maximumHeight() > smallest.height());
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        // The growth is at most 240 by 160 and stops at the screen's edge, but it is at least 1
        // pixel; a window 800 by 600 on a 1920 by 1040 screen grows by 240 by 160, one 1900 wide
        // grows by 20.
        const QSize gain(std::max(1, std::min(240, screen.width() - smallest.width())),
                         std::max(1, std::min(160, screen.height() - smallest.height())));
        w->resize(smallest + gain);
        // QTRY waits because a window manager may apply the resize later.
        QTRY_COMPARE(w->size(), smallest + gain);
        // The list must take the whole growth in both directions, which means no other control
        // took any of it.
        QCOMPARE(list->size(), listBefore + gain);
        // Grown, nothing overlaps and every control stays inside.
        QStringList faults = clippedCaptions(w);
        // The growth check goes beyond captions: every visible control, not only labels, must stay
        // inside the grown window.
        for (QWidget* control : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->isVisible() && !w->rect().contains(control->geometry()))
                faults << nameOf(control) + QStringLiteral(": outside the window");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // It does not shrink below the smallest size.
        w->resize(smallest - QSize(50, 50));
        // A resize 50 pixels below the minimum is held at the smallest size, and the list returns
        // to its first size.
        QTRY_COMPARE(w->size(), smallest);
        QCOMPARE(list->size(), listBefore);
    }

    void aCutLineShowsWholeInItsTooltip_data() {
        // The same three windows, under the same row names.
        threeWindowsGrowAndGiveTheirListsTheRoom_data();
    }

    void aCutLineShowsWholeInItsTooltip() {
        QFETCH(QString, window);
        MainWindowSession f;
        std::unique_ptr<QWidget> other;
        QWidget* w = &f.window;
        // The short line fits in every list; the padded long line is far wider than any list, so
        // only it should get a tooltip.
        const QString shortLine = QStringLiteral("Lee, Ann");
        const QString longLine = QStringLiteral("Lee") + QString(22, QLatin1Char(' ')) +
                                 QStringLiteral(", Annabel-Maria") + QString(14, QLatin1Char(' ')) +
                                 QStringLiteral(" - Garmisch-Partenkirchen -  12345") +
                                 QString(60, QLatin1Char('x'));
        // Locate and history windows are created the same way as in the growth test and owned by
        // the row.
        if (window == QLatin1String("frmSearch")) other.reset(w = new SearchWindow(&f.window));
        if (window == QLatin1String("frmHistory")) other.reset(w = new HistoryWindow);
        auto* list = w->findChild<QAbstractItemView*>(
            QString::fromLatin1(window == QLatin1String("frmSearch") ? "lbResults" : "List1"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The lines go in after the activation, which empties every list.
        if (auto* items = qobject_cast<QListWidget*>(list))
            items->addItems({shortLine, longLine});
        else
            results(f.window)->append({shortLine.toStdString(), longLine.toStdString()});
        // A tooltip help event is sent straight to the viewport at the centre of the row, with the
        // global position mapped from that point, as a hovering mouse would produce.
        const auto tipAt = [&](int row) {
            const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &help);
        };
        tipAt(1);
        QTRY_COMPARE(QToolTip::text(), longLine);
        // The short line fits, so the list must hide the tooltip the long line raised.
        tipAt(0);  // shown whole: no tooltip
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void locatesListShowsItsWidestNumberWhole() {
        MainWindowSession f;
        // 12000 records make the record numbers reach five digits, the widest the list has to
        // show.
        QVERIFY(f.openOn(12000));
        // Locate's list shows its widest line whole, record number included.
        auto* search = new SearchWindow(&f.window);
        const std::unique_ptr<QWidget> owned(search);
        QVERIFY(activate(search));
        // After the click on Command1 the list must hold one line for each of the 12000 records.
        click(search, "Command1");
        auto* list = search->findChild<QListWidget*>("lbResults");
        QCOMPARE(list->count(), 12000);
        // No line is cut short, nor scrolled out of sight.
        QString widest;
        // The widest line is chosen by its number of characters, not by its width in pixels.
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text().size() > widest.size()) widest = list->item(row)->text();
        // The line's last space-separated word is the record number, and it must have five digits,
        // that is from 10000 to 12000.
        QCOMPARE(widest.split(QLatin1Char(' ')).last().size(), 5);  // five digits
        // The margin is the style's focus frame margin plus one pixel, on each side; with a margin
        // of 2 it is 6 pixels.
        const int margin =
            2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        // QTRY waits for the list to widen its viewport after it fills; the message gives both
        // widths.
        QTRY_VERIFY2(list->viewport()->width() >=
                         list->fontMetrics().horizontalAdvance(widest) + margin,
                     qPrintable(QStringLiteral("%1 < %2").arg(list->viewport()->width()).arg(
                         list->fontMetrics().horizontalAdvance(widest) + margin)));
        // A horizontal scroll range of zero means no part of any line is scrolled out of sight.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        // Widening the window for the list must not push its right edge past the screen's usable
        // area.
        QVERIFY(search->frameGeometry().right() <=
                QGuiApplication::primaryScreen()->availableGeometry().right());
    }

    void noTwoControlsOfAWindowShareAnAccessKey() {
        MainWindowSession f;
        std::vector<std::unique_ptr<QWidget>> owned;
        owned.emplace_back(new SearchWindow(&f.window));
        owned.emplace_back(new SourceWindow);
        owned.emplace_back(new HistoryWindow);
        owned.emplace_back(new ImportWindow);
        owned.emplace_back(new ExportWindow);
        owned.emplace_back(new DrawCheckWindow);
        owned.emplace_back(new PrizeDrawWindow);
        // Not the main window: its captions are given as they are, and two
        // pairs of its buttons share a key there (Alt+R, Alt+L).
        std::vector<QWidget*> windows{ImportExportWindow::open()};
        for (const auto& w : owned) windows.push_back(w.get());
        QStringList faults;
        for (QWidget* w : windows) {
            QMap<QChar, QString> keys;
            // findChildren searches all descendants here, so buttons inside nested containers are
            // checked too.
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                // QKeySequence::mnemonic turns "&Print" into Alt+P and gives an empty sequence for
                // a caption without an access key.
                const QKeySequence key = QKeySequence::mnemonic(b->text());
                if (key.isEmpty()) continue;
                // The last character of the sequence's text is the letter; it is upper-cased so
                // that "&p" and "&P" count as the same key.
                const QChar letter = key.toString().back().toUpper();
                if (keys.contains(letter))
                    faults << nameOf(b) + QStringLiteral(" and ") + keys[letter] +
                                  QStringLiteral(": Alt+") + letter;
                // The latest button holding a letter replaces the earlier one, so a third button
                // on the same letter is reported against the second.
                keys[letter] = nameOf(b);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void captionBlueReadsOnLightAndDarkPalettes() {
        // On every light background the caption colour must be exactly this dark blue.
        const QColor darkBlue(0x00, 0x00, 0x80);
        for (const char* light : {"#ffffff", "#f0f0f0", "#efefef", "#d4d0c8"})
            QCOMPARE(captionColour(QColor(light)), darkBlue);
        // On dark backgrounds the colour must differ: it must reach a contrast of 4.5 to 1, the
        // WCAG minimum for body text, and still look blue, its blue channel above both the others.
        for (const char* dark :
             {"#000000", "#202020", "#2d2d2d", "#31363b", "#353535", "#808080"}) {
            const QColor blue = captionColour(QColor(dark));
            QVERIFY2(contrastRatio(blue, QColor(dark)) >= 4.5, dark);
            QVERIFY2(blue.blue() > blue.red() && blue.blue() > blue.green(), dark);
        }
        // The contrast formula itself: black on white is 21:1, a colour on
        // itself 1:1, dark blue on white 16:1.
        QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 10), 210);
        QCOMPARE(contrastRatio(QColor("#31363b"), QColor("#31363b")), 1.0);
        QCOMPARE(qRound(contrastRatio(darkBlue, Qt::white) * 10), 160);

        // A window built under a dark palette draws its captions readably.
        const QPalette before = QApplication::palette();
        // A dark palette: dark window and base colours with light text.
        QPalette dark = before;
        dark.setColor(QPalette::Window, QColor("#31363b"));
        dark.setColor(QPalette::WindowText, QColor("#eff0f1"));
        dark.setColor(QPalette::Base, QColor("#232629"));
        dark.setColor(QPalette::Text, QColor("#eff0f1"));
        {
            // A palette that turns dark while the window is open.
            MainWindowSession f;
            // The window is shown under the default palette first, so its label starts in dark
            // blue and has to change colour while open.
            f.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.window));
            auto* label = f.window.findChild<QLabel*>("lblLastName");
            QCOMPARE(label->palette().color(QPalette::WindowText), darkBlue);
            QApplication::setPalette(dark);
            // Processing events lets the palette change reach the window before its colours are
            // read.
            QCoreApplication::processEvents();
            QVERIFY(contrastRatio(label->palette().color(QPalette::WindowText),
                                  label->palette().color(QPalette::Window)) >= 4.5);
            // Going back to the light palette must bring back exactly the dark blue.
            QApplication::setPalette(before);
            QCoreApplication::processEvents();
            QCOMPARE(label->palette().color(QPalette::WindowText), darkBlue);
        }
        // This time the dark palette is set before the window is built.
        QApplication::setPalette(dark);
        {
            MainWindowSession f;
            for (const char* name : {"lblLastName", "lblTotalRecords", "lblResults"}) {
                auto* label = f.window.findChild<QLabel*>(QString::fromLatin1(name));
                QVERIFY2(label, name);
                const QPalette& p = label->palette();
                QVERIFY2(
                    contrastRatio(p.color(QPalette::WindowText), p.color(QPalette::Window)) >= 4.5,
                    name);
            }
            // Label16 is found apart from the three named captions and held to the same 4.5 ratio.
            auto* count = f.window.findChild<QLabel*>("Label16");
            QVERIFY(contrastRatio(count->palette().color(QPalette::WindowText),
                                  count->palette().color(QPalette::Window)) >= 4.5);
        }
        // The light palette is restored so that later tests build their windows under it.
        QApplication::setPalette(before);
    }
};

RAFFOLO_TEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
