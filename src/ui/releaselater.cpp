#include "ui/releaselater.h"

#include <QThreadPool>
#include <memory>

namespace raffolo {

void releaseLater(ReplacedFile replaced) {
    if (!replaced.file.isOpen() && !replaced.view) return;
    auto held = std::make_shared<ReplacedFile>(std::move(replaced));
    // The only owner moves into the task, so the file goes on its thread.
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace raffolo
