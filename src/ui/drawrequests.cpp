/*
 * Builds the pick and seal requests that the windows pass on. Each request gets its paths from the
 * shared application state and the fixed history and log names, a fresh seed, and the program name
 * with its version. pickRequest is the base that the prize-draw and sealed-run builders extend;
 * sealRequest fills its own request the same way.
 */
#include "ui/drawrequests.h"

#include "pick/drawstream.h"
#include "records/programfiles.h"
#include "text/datetext.h"
#include "ui/session.h"
#include "ui/text.h"

namespace raffolo {

namespace {

constexpr const char* kProgram = "Raffolo " RAFFOLO_VERSION;

}  // namespace

PickRequest pickRequest(std::int64_t count) {
    const AppState& state = appState();
    PickRequest request;
    request.databasePath = state.databasePath;
    request.historyPath = kHistoryFileName;
    request.count = count;
    request.pickDate = dateText();
    // The seed is taken when the request is built, with one newDrawSeed call per request.
    request.seed = newDrawSeed();
    request.files = state.files;
    request.logPath = kDrawLogName;
    request.program = kProgram;
    return request;
}

PickRequest prizeDrawRequest(const PrizeList& prizes) {
    // The number of people to draw is the prize list's people(), so the count matches the list.
    PickRequest request = pickRequest(prizes.people());
    request.prizes = prizes;
    return request;
}

PickRequest sealedRunRequest(std::int64_t draw, std::int64_t count, const QString& publicValue,
                             const PrizeList& prizes) {
    PickRequest request = pickRequest(count);
    request.prizes = prizes;
    request.sealedDraw = draw;
    // The public value is stored as typed, only converted with toFileText.
    request.publicValue = toFileText(publicValue);
    return request;
}

SealRequest sealRequest(std::int64_t count, const QString& source, std::int64_t numbers,
                        const PublicLimits& limits, const PrizeList& prizes) {
    const AppState& state = appState();
    SealRequest request;
    request.databasePath = state.databasePath;
    request.historyPath = kHistoryFileName;
    request.logPath = kDrawLogName;
    request.count = count;
    request.publicSource = toFileText(source);
    request.publicNumbers = numbers;
    request.publicLimits = limits;
    request.prizes = prizes;
    request.seed = newDrawSeed();
    request.program = kProgram;
    request.files = state.files;
    return request;
}

}  // namespace raffolo
