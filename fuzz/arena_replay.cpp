// An arena replay script as the server could send it: read for either side
// of its header, then as a battle report list (scripts joined by '('), as
// the arena model builds its reports.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/DB_User.h"
#include "model/PVPManager.h"
#include "model/PVPReplay.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    const std::string input = fuzzsupport::text(data, size);
    for (unsigned own : {100001u, 100002u}) {
        const pvp::Replay replay = pvp::parseReplay(input, own);
        for (int side : {0, 1, 2, 3}) {
            replay.info(side);
            replay.result(side);
            replay.locationOf(side);
        }
    }
    DB_User::GetData()->setUserID(100001);
    PVPManager* arena = PVPManager::Self();
    if (!arena->getBattleReportManager()) arena->init();
    arena->getBattleReportManager()->setBattleReport(input);
    return 0;
}
