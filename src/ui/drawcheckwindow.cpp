#include "ui/drawcheckwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/appstate.h"
#include "pick/drawcheck.h"
#include "pick/drawlog.h"
#include "reports/reportwriter.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/reportviewer.h"
#include "ui/session.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

namespace {

constexpr const char* kCertificateName = "drawcert.txt";

}  // namespace

DrawCheckWindow::DrawCheckWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmDraws"));
    setWindowTitle(QStringLiteral("Raffolo Draws"));
    setAttribute(Qt::WA_DeleteOnClose);

    draws_ = new QTreeWidget(this);
    draws_->setObjectName(QStringLiteral("lstDraws"));
    draws_->setAccessibleName(QStringLiteral("Draws of the draw log"));
    draws_->setRootIsDecorated(false);
    draws_->setHeaderLabels({QStringLiteral("Draw"), QStringLiteral("Date (UTC)"),
                             QStringLiteral("Database"), QStringLiteral("Count"),
                             QStringLiteral("Outcome")});
    draws_->header()->setStretchLastSection(false);
    draws_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    verdict_ = new QLabel(this);
    verdict_->setObjectName(QStringLiteral("lblVerdict"));
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    verdict_->setMinimumHeight(verdict_->fontMetrics().lineSpacing() * 4);
    QPushButton* checkButton = makeButton(this, "cmdCheck", "C&heck");
    copyButton_ = makeButton(this, "cmdCopy", "Use a &Copy...");
    copyButton_->setEnabled(false);
    QPushButton* certificateButton = makeButton(this, "cmdCertificate", "&Print Certificate");
    QPushButton* closeButton = makeButton(this, "cmdClose", "&Close");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {checkButton, copyButton_, certificateButton, closeButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(draws_, 1);
    layout->addWidget(verdict_);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(checkButton, &QPushButton::clicked, this, &DrawCheckWindow::check);
    connect(copyButton_, &QPushButton::clicked, this, &DrawCheckWindow::useCopy);
    connect(certificateButton, &QPushButton::clicked, this, &DrawCheckWindow::printCertificate);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(draws_, &QTreeWidget::itemDoubleClicked, this, &DrawCheckWindow::check);
    pressOnEscape(this, closeButton);
    list();
}

void DrawCheckWindow::list() {
    guarded(this, [&] {
        const DrawLogCheck log = checkDrawLog(*appState().files, kDrawLogName, nullptr, -1);
        for (const DrawCheck& draw : log.draws) {
            auto* item = new QTreeWidgetItem(
                draws_, {QString::number(draw.draw), QString::fromStdString(draw.time),
                         QString::fromStdString(draw.database), QString::number(draw.asked),
                         draw.outcome.empty() ? QStringLiteral("never finished")
                                              : QString::fromStdString(draw.outcome)});
            item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(draw.draw));
        }
        if (log.draws.empty())
            verdict_->setText(QStringLiteral("No draw has been made in this folder yet."));
        else
            draws_->setCurrentItem(draws_->topLevelItem(draws_->topLevelItemCount() - 1));
        for (int column = 0; column < 5; ++column) draws_->resizeColumnToContents(column);
    });
}

std::int64_t DrawCheckWindow::chosenDraw() const {
    const QTreeWidgetItem* item = draws_->currentItem();
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void DrawCheckWindow::check() {
    const std::int64_t draw = chosenDraw();
    if (draw == 0) {
        dialogs().message(this, QStringLiteral("Choose a draw to check."));
        return;
    }
    guarded(this, [&] {
        const auto copyFor = [this](std::int64_t n) {
            const auto found = copies_.find(n);
            return found == copies_.end() ? std::string() : found->second;
        };
        const DrawLogCheck log = checkDrawLog(*appState().files, kDrawLogName, copyFor, draw);
        for (const DrawCheck& result : log.draws) {
            if (result.draw != draw) continue;
            checkedDraw_ = draw;
            checkedVerdict_ = result.verdict;
            QString text = QString::fromStdString(result.verdict);
            if (copies_.contains(draw))
                text += QStringLiteral("\n(Checked against %1.)")
                            .arg(QString::fromStdString(copies_[draw]));
            else if (result.databaseChanged)
                text += QStringLiteral("\nThe database has changed since the draw: choose \"Use a "
                                       "Copy...\" to check it against a copy from before.");
            verdict_->setText(text);
            copyButton_->setEnabled(result.databaseChanged || copies_.contains(draw));
        }
    });
}

void DrawCheckWindow::useCopy() {
    const std::int64_t draw = chosenDraw();
    if (draw == 0) return;
    const QString chosen = dialogs().openFileName(
        this, QStringLiteral("A Copy of the Database from before Draw %1").arg(draw),
        QStringLiteral("dat"), QString());
    if (chosen.isEmpty()) return;
    copies_[draw] = chosen.toStdString();
    check();
}

void DrawCheckWindow::printCertificate() {
    const std::int64_t draw = chosenDraw();
    if (draw == 0) {
        dialogs().message(this, QStringLiteral("Choose a draw to certify."));
        return;
    }
    if (checkedDraw_ != draw) check();
    if (checkedDraw_ != draw) return;
    if (guarded(this, [&] {
            FileSystem& files = *appState().files;
            ReportWriter report(files, kCertificateName);
            for (const std::string& line :
                 drawCertificate(files, files.absolutePath(kDrawLogName), draw, checkedVerdict_))
                report.line(line);
            report.close();
        }))
        showReport(this, kCertificateName);
}

}  // namespace raffolo
