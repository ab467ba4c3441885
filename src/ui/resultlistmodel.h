#pragma once
// The lines of a results list, kept in the file code page and shown through
// a list view: filled in whole batches, so a list of a hundred thousand
// people costs one model reset rather than an item per line.

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace raffolo {

class ResultListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Appends `lines` after those shown, in one step.
    void append(std::vector<std::string> lines);
    void clear();
    const std::vector<std::string>& lines() const { return lines_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> lines_;
};

}  // namespace raffolo
