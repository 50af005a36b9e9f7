// The battle's replies as the server could send them: the input's first line
// is a creation reply, every further line a round's attack script (the
// friend assist's too), the last line also an event score reply; the whole
// input is then tried as the resume text of an open battle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "newBattle/NewBattleData.h"
#include "support/FuzzSupport.h"

namespace {
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    const std::string input = fuzzsupport::text(data, size);
    const std::vector<std::string> parts = lines(input);
    NewBattleData* model = NewBattleData::getInstance();
    model->parseNewBattle(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
        model->parseAttack(parts[i]);
        const int next = model->getNextRound();
        if (next != 0 && next != NewBattleData::kBattleWon) model->initNextRound();
        while (!model->isPlayerAttackFinished()) model->popPlayerAttackInfo();
        while (!model->isEnemyAttackFinished()) model->popEnemyAttackInfo();
    }
    model->parseFriendAttack("1#" + parts.back());
    model->parseBattleScore(parts.back());
    model->reset();
    model->parseExistBattle(input);
    return 0;
}
