/*
 * Holds result lines as file-text strings and converts each one to a QString only when a view asks
 * for it.
 */
#include "ui/resultlistmodel.h"

#include <iterator>

#include "ui/text.h"

namespace raffolo {

void ResultListModel::append(std::vector<std::string> lines) {
    if (lines.empty()) return;
    // Into an empty model the batch is moved whole under a reset. Otherwise the new rows are
    // announced as an insertion: 3 existing lines plus 2 new ones give rows 3 to 4.
    if (lines_.empty()) {
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
        return;
    }
    const int first = static_cast<int>(lines_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(lines.size()) - 1);
    lines_.insert(lines_.end(), std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
    endInsertRows();
}

void ResultListModel::clear() {
    if (lines_.empty()) return;
    beginResetModel();
    lines_.clear();
    endResetModel();
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(lines_.size())) return {};
    // Only display and accessible text have data; other roles get an empty QVariant.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    return toQString(lines_[static_cast<std::size_t>(index.row())]);
}

}  // namespace raffolo
