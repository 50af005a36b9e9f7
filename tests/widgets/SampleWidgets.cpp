/*
 * Puts the player models and the scene into a known state, then reads back what a widget tree
 * shows. SetUp fixes the clock and the language before the scene and the common atlases are made,
 * and empties the log last, so missingLines reports only what comes afterwards. Tests feed items
 * and generals in as the record strings the models' init functions take, then look up labels and
 * sprites by text or frame name.
 */
#include "SampleWidgets.h"
#include "base/Singleton.h"

#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "base/CLanguage.h"
#include "base/GameSceneName.h"
#include "base/ResourceManager.h"
#include "base/StringHelpers.h"

namespace widgettest {

// An index past the end gives null, also on a node without children; the node itself must exist.
engine::Node* childAt(engine::Node* node, size_t i) {
    return i < node->getChildren().size() ? node->getChildren()[i] : nullptr;
}

engine::LabelTTF* labelOf(engine::Node* node, const std::string& text) {
    for (auto* l : engine::findAllOfType<engine::LabelTTF>(node))
        if (l->getString() == text) return l;
    return nullptr;
}

std::vector<engine::Sprite*> spritesOf(engine::Node* node, const std::string& frame) {
    std::vector<engine::Sprite*> out;
    for (auto* s : engine::findAllOfType<engine::Sprite>(node))
        if (s->getFrameName() == frame) out.push_back(s);
    return out;
}

engine::Sprite* spriteOf(engine::Node* node, const std::string& frame) {
    std::vector<engine::Sprite*> all = spritesOf(node, frame);
    return all.empty() ? nullptr : all.front();
}

engine::Vec2 at(const engine::Node* node) { return node ? node->getPosition() : engine::Vec2(-9999, -9999); }

void SampleWidgetTest::SetUp() {
    EngineTest::SetUp();
    // The lambda reads now_ on each call, so a test moves the time by assigning to it.
    engine::platform::setWallClock([this] { return static_cast<double>(now_); });
    engine::UserDefault::getInstance()->setStringForKey("UserLanguage", language_);
    CLanguage::Self()->initLanguageEngine();
    scene_ = runScene();
    ResourceManager::getInstance()->loadSceneResource(GAME_SCENE_COMMON, {});
    log_.clear();
}

void SampleWidgetTest::TearDown() { EngineTest::TearDown(); }

void SampleWidgetTest::useTestTables() {
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/widgets/tables/", true);
    // Paths already looked up and tables already loaded would still be the sample ones, so both
    // are dropped once the new folder is in front.
    files->purgeCachedEntries();
    hollin::SingletonRegistry::reset({hollin::ResetScope::Tables});
}

void SampleWidgetTest::hold(int itemId, int count) {
    // Coins (item 10) are the player's money, not an inventory entry.
    if (itemId == Backpack::kMoneyId) {
        DB_User::GetData()->setUserMoney(count);
        return;
    }
    // hold(7, 3) passes "7,3,0".
    Backpack::pSelf()->init(IntToString(itemId) + "," + IntToString(count) + ",0");
}

void SampleWidgetTest::own(int generalId, int level, int post, int rarity, const std::vector<int>& fitted) {
    hold(generalId, 1);
    GeneralLevel::Self()->init(IntToString(generalId) + ",1,0");
    // With the default six fitted values, own(5, 10, 2, 3) gives 5, 10, 2, then nine zeros, then
    // 3: thirteen values. A fitted list of another length would move the rarity to another place.
    std::vector<int> values{generalId, level, post};
    values.insert(values.end(), fitted.begin(), fitted.end());
    values.insert(values.end(), {0, 0, 0, rarity});
    generalRecords_.push_back(vectorToString(values));
    std::string all;
    // Records gather over the calls and are handed over whole each time, joined by "#", so a
    // second general does not drop the first. A general owned twice is listed twice.
    for (const auto& record : generalRecords_) all += (all.empty() ? "" : "#") + record;
    GeneralLevel::Self()->setGeneralInfo(all);
    // The display records are built from every general record at once.
    GeneralInfoManager::Self()->init(all);
}

engine::Vec2 SampleWidgetTest::worldOf(const engine::Node* node, const engine::Vec2& local) {
    return node->convertToWorldSpace(local);
}

// Other children are skipped, so an index into the result counts sprites, not children.
std::vector<std::string> SampleWidgetTest::frames(const engine::Node* node) {
    std::vector<std::string> out;
    for (engine::Node* child : node->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) out.push_back(sprite->getFrameName());
    return out;
}

std::vector<std::string> SampleWidgetTest::texts(engine::Node* node) {
    std::vector<std::string> out;
    for (auto* label : engine::findAllOfType<engine::LabelTTF>(node)) out.push_back(label->getString());
    return out;
}

std::string SampleWidgetTest::tr(const std::string& source) { return CLanguage::Self()->getData(source); }

std::vector<std::string> SampleWidgetTest::missingLines() const {
    static const char* const kMarks[] = {"missing", "no item row", "not found",  "cannot",   "out of range",
                                         "has no",  "no frames",   "no general", "no skill", "no troop"};
    std::vector<std::string> out;
    for (const std::string& line : log_.lines())
        for (const char* mark : kMarks)
            if (line.find(mark) != std::string::npos) {
                out.push_back(line);
                // A line with two marks is listed once.
                break;
            }
    return out;
}

}  // namespace widgettest
