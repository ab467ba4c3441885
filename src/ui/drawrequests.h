#pragma once
// The one builder of the program's pick and seal requests: from the current
// database, into the work folder's history and draw log, with a fresh seed
// and the program's name and version.

#include <QString>
#include <cstdint>

#include "pick/randompick.h"
#include "pick/sealeddraw.h"

namespace raffolo {

// A pick of `count` people from the current database, dated today.
PickRequest pickRequest(std::int64_t count);
// A prize draw of `prizes` from the current database, dated today.
PickRequest prizeDrawRequest(const PrizeList& prizes);
// The run of sealed draw `draw`, for `count` people, with the public value
// as typed; `prizes` is its prize list when it is a prize draw.
PickRequest sealedRunRequest(std::int64_t draw, std::int64_t count, const QString& publicValue,
                             const PrizeList& prizes = {});
// A seal of a draw of `count` people from the current database, waiting for
// the public value `source` names, of `numbers` numbers within `limits`;
// with `prizes`, a prize draw of that list (`count` its people()).
SealRequest sealRequest(std::int64_t count, const QString& source, std::int64_t numbers,
                        const PublicLimits& limits, const PrizeList& prizes = {});

}  // namespace raffolo
