// The login record ("User/GetInfo") and the calls that follow it in a
// session: the record is parsed into the profile and every model it feeds,
// then the profile gains experience and VIP points, the daily values are
// read, and the training prices of every general are asked.
//
// Input: the record, optionally followed by a line break and integers joined
// by ',': the amounts of the gains, taken in turn as experience and as VIP
// points.
#include <climits>

#include "base/Numbers.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "base/StringHelpers.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    std::string input = fuzzsupport::text(data, size);
    size_t lineEnd = input.find('\n');
    std::string record = input.substr(0, lineEnd);
    std::vector<long long> amounts;
    if (lineEnd != std::string::npos)
        for (const std::string& piece : split(input.substr(lineEnd + 1), ","))
            amounts.push_back(hollin::toInteger<long long>(piece));

    DB_User* user = DB_User::GetData();
    user->parseUserInfo(record);

    // Gains as rewards bring them, then the edges of the amounts.
    for (size_t i = 0; i < amounts.size(); ++i) {
        if (i % 2 == 0)
            user->addExp(amounts[i]);
        else
            user->setVipPoint(static_cast<int>(amounts[i]));
    }
    user->addExp(1);
    user->addExp(user->getNextLevelExp());
    user->addExp(LLONG_MAX);
    user->setVipPoint(user->getVipPoint());
    user->setVipPoint(INT_MAX);
    user->addEnergy(1, false);
    user->addEnergy(INT_MAX, true);

    // What the screens read after the login.
    user->getDay();
    user->checkGetEnergy();
    user->getEnergyCoolingOrNot();
    user->getBuyEnergyMax();
    user->getBuyTotal();
    int levelUp[6];
    user->getLevelUpChangeInfo(levelUp);
    for (int id : user->getTutorial()) user->isTutorialEnd(id);

    // Training prices and the display records of every general held.
    GeneralInfoManager* records = GeneralInfoManager::Self();
    std::vector<int> generals;
    for (const auto& entry : records->getOwnedRecords()) generals.push_back(entry.first);
    for (int id : generals) {
        int level = GeneralLevel::Self()->getGeneralLevel(id);
        GeneralLevel::Self()->getLevelUpMoney(id, level);
        GeneralLevel::Self()->getLevelUpMoney(id, INT_MAX);
        records->sendTrain(id);
        records->sendTrain10(id);
        records->update(id, GeneralInfoUpdate_Training);
    }
    records->update(0, GeneralInfoUpdate_AccountLevel);
    return 0;
}
