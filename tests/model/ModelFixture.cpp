/*
 * Prepares a known game state for the model tests and records the notifications they cause. SetUp
 * picks the language and the sample tables; a case then shapes its account, inventory and generals
 * through setAccount, hold and own, which write to the game's shared singletons. Cases that send
 * requests call serveRealm as well, which starts a server and then points the client's server list
 * at it.
 */
#include "ModelFixture.h"

#include <fstream>

#include "base/CLanguage.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "base/StringHelpers.h"
#include "model/SystemSetup.h"
#include "shell/WindowManager.h"

namespace modeltest {

NotificationLog::NotificationLog(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& name : names_)
        engine::NotificationCenter::getInstance()->addObserver(this, name, [this, name](engine::Ref* object) {
            // A post without an Integer object, a null one included, is still recorded with the
            // value 0, so count sees it and integers returns a 0 for it.
            auto* value = dynamic_cast<engine::Integer*>(object);
            posts_.emplace_back(name, value ? value->getValue() : 0);
        });
}

// The observers capture this, so they have to go before posts_ does; the destructor body runs
// before the members are destroyed.
NotificationLog::~NotificationLog() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

int NotificationLog::count(const std::string& name) const {
    int n = 0;
    for (const auto& post : posts_) n += post.first == name;
    return n;
}

std::vector<int> NotificationLog::integers(const std::string& name) const {
    std::vector<int> out;
    for (const auto& post : posts_)
        if (post.first == name) out.push_back(post.second);
    return out;
}

std::string generalRecord(int id, int level, int post, const std::vector<int>& flags, int eAtk, int eDef, int eHp,
                          int rarity) {
    std::vector<int> values{id, level, post};
    // The flags sit in the middle, so their number fixes where the later fields fall: six flags
    // give 3 + 6 + 4 = 13 values.
    values.insert(values.end(), flags.begin(), flags.end());
    values.insert(values.end(), {eAtk, eDef, eHp, rarity});
    return vectorToString(values);
}

void ModelTest::SetUp() {
    EngineTest::SetUp();
    // Texts show their Chinese source, so the cases can name them.
    engine::UserDefault::getInstance()->setStringForKey("UserLanguage", "zh");
    CLanguage::Self()->initLanguageEngine();
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({std::string(HOLLIN_ASSET_DIR) + "/Data/"});
    files->purgeCachedEntries();
}

void ModelTest::TearDown() { EngineTest::TearDown(); }

bool ModelTest::serveRealm(devserver::Server& server) {
    if (!server.start(0)) return false;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the steps below.
    std::ofstream(writableDir_ + "server.xml", std::ios::binary)
        << "<servers><server server_id=\"1\" name=\"S1\" ip=\"ip1\" indexURL=\"" << server.baseUrl()
        << "\" status=\"3\"/></servers>";
    // The writable directory comes first, so its server.xml is found ahead of one in the sample
    // data.
    engine::FileUtils::getInstance()->setSearchPaths({writableDir_, std::string(HOLLIN_ASSET_DIR) + "/Data/"});
    hollin::SingletonRegistry::reset({hollin::ResetOrder::ServerManage});
    return true;
}

void ModelTest::setAccount(int level, int maxLevel) {
    DB_User::GetData()->setLevel(level);
    DB_User::GetData()->setMaxLevel(maxLevel);
}

void ModelTest::hold(const std::vector<int>& ids, int count) {
    std::string text;
    // Ids 110001 and 110002 with count 1 give "110001,1,0#110002,1,0".
    for (int id : ids) text += (text.empty() ? "" : "#") + std::to_string(id) + "," + std::to_string(count) + ",0";
    Backpack::pSelf()->init(text);
}

void ModelTest::own(int id, int level, int post, int rarity, const std::vector<int>& flags, int eAtk, int eDef,
                    int eHp) {
    hold({id});
    std::string record = generalRecord(id, level, post, flags, eAtk, eDef, eHp, rarity);
    GeneralLevel::Self()->setGeneralInfo(record);
    GeneralInfoManager* records = GeneralInfoManager::Self();
    // init replaces the owned map, so keep the earlier records.
    std::string all;
    // The text is rebuilt from GeneralLevel, one record and a "#" for each owned general. The new
    // record goes last, so an id that is already owned appears twice.
    for (const auto& entry : records->getOwnedRecords()) {
        int other = entry.first;
        GeneralLevel* p = GeneralLevel::Self();
        all += generalRecord(other, p->getGeneralLevel(other), p->getGeneralOfficialPos(other),
                             p->getEquipStatus(other), p->getEquipAttack(other), p->getEquipDefense(other),
                             p->getEquipHP(other), p->getGeneralRarity(other)) +
               "#";
    }
    records->init(all + record);
}

}  // namespace modeltest
