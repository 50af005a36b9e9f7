/*
 * Shows up to three of a general's troops side by side, each with its name, picture, type and
 * three combat figures. initWith chooses the figures, from the record or from maxValues in
 * preview, and addColumn draws them without knowing which. The values are read once while the page
 * is built; nothing here refreshes them afterwards.
 */
#include "generals/TroopInformationPage.h"

#include <vector>

#include "data/GameData.h"
#include "generals/DetailLayout.h"
#include "model/GeneralInfoManager.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"

using namespace detaillayout;

namespace {

constexpr int kColumns = 3;
// The panels stand at 585, 738.5 and 892; the parts of the middle column sit
// one unit left of its panel's shift.
constexpr float kPanelShift[kColumns] = {0, 153.5f, 307};
constexpr float kPartShift[kColumns] = {0, 152.5f, 307};
const engine::Vec2 kLeftMiddle(0.f, 0.5f);

}  // namespace

// Types outside 11 to 14 give an empty text, including the 0 that addColumn uses when a troop has
// no row.
std::string TroopInformationPage::troopTypeName(int troopType) {
    switch (troopType) {
        case 11: return CLanguage::Self()->getData("枪兵");
        case 12: return CLanguage::Self()->getData("步兵");
        case 13: return CLanguage::Self()->getData("骑兵");
        case 14: return CLanguage::Self()->getData("特种兵");
        default: return "";
    }
}

TroopInformationPage* TroopInformationPage::create(int generalId, bool preview) {
    return engine::make<TroopInformationPage>(&TroopInformationPage::initWith, generalId, preview);
}

bool TroopInformationPage::initWith(int generalId, bool preview) {
    if (!engine::Node::init()) return false;
    sprite(this, "tiao_hua_wen_05.png", 737, 76.5f);
    sprite(this, "tiao_hua_wen_05.png", 737, 578.5f);
    for (auto [x, y] : {std::pair<float, float>{531, 147.5f}, {946, 147.5f}, {946, 507.5f}, {531, 507.5f}})
        sprite(this, "icon_vip_06.png", x, y);
    sprite(this, "bac_tan_chu_kuang_001.png", 735.5f, 126);
    sprite(this, "txt_xia_shu_bu_dui.png", 738.5f, 126);

    const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId);
    std::vector<int> previewValues = preview ? maxValues(generalId, 5) : std::vector<int>();
    for (int k = 0; k < kColumns && k < static_cast<int>(record.troops.size()); ++k) {
        const TroopInfo& troop = record.troops[k];
        if (preview) {
            // The preview list is flat, three figures per column: column 1 reads entries 3, 4 and
            // 5 as attack, defence and hit points. An entry past the end counts as 0. Troop ids
            // still come from the record, so a record without troops yields no columns in preview
            // either.
            auto value = [&](size_t i) { return i < previewValues.size() ? previewValues[i] : 0; };
            addColumn(k, troop.troopId, value(3 * k), value(3 * k + 1), value(3 * k + 2));
        } else {
            addColumn(k, troop.troopId, troop.attack, troop.defense, troop.hp);
        }
    }
    return true;
}

void TroopInformationPage::addColumn(int column, int troopId, int attack, int defence, int hp) {
    const float dx = kPartShift[column];
    // Each column gets its own named box, so child names that repeat from column to column, such
    // as "attack", can be looked up per troop.
    auto* box = engine::Node::create();
    box->setName("troop" + std::to_string(column));
    addChild(box);
    auto* panel = dialoglayout::panel("jiu_gong_ge_jun_shi_zhuan_shu.png", 5, engine::Size(148, 316));
    place(panel, 585 + kPanelShift[column], 328);
    box->addChild(panel);
    sprite(box, "bac_bu_dui_ming_cheng.png", 584 + dx, 194);
    const CTroop* row = GameData::TroopData()->getElementByID(troopId);
    // The picture comes from the item table under the troop's own id, while name and type come
    // from the troop table.
    const CItem* item = GameData::ItemData()->getElementByID(troopId);
    plainLabel(box, row ? row->getName() : "", "TrebuchetMS-Bold", 22, 585 + dx, 194.27f, kBrown)->setName("name");
    sprite(box, "bac_icon_03.png", 586 + dx, 271, 1.23f);
    sprite(box, (item ? item->getItemImageName() : std::string()) + "_icon.png", 586 + dx, 271, 1.23f);
    sprite(box, "bu_dui_kuang_ti_07.png", 586 + dx, 271);
    int type = row ? static_cast<int>(row->getTroopType()) : 0;
    sprite(box, "troop_type_" + std::to_string(type) + ".png", 546.33f + dx, 348.01f, 0.6f)->setName("typeIcon");
    plainLabel(box, troopTypeName(type), "TrebuchetMS-Bold", 21, 608 + dx, 348.56f, kBrown)->setName("typeName");
    const char* captions[3] = {"攻击:", "防御:", "血量:"};
    const int values[3] = {attack, defence, hp};
    const float rows[3] = {388, 419, 450};
    for (int i = 0; i < 3; ++i) {
        label(box, captions[i], "TrebuchetMS-Bold", 24, 530 + dx, rows[i], kBrown, kLeftMiddle);
        // Anchored at the right edge, so numbers of different length end at the same x: 647 +
        // 152.5 = 799.5 in the middle column.
        plainLabel(box, std::to_string(values[i]), "TrebuchetMS-Bold", 24, 647 + dx, rows[i], kDarkRed,
                   engine::Vec2(1.f, 0.5f))
            ->setName(i == 0   ? "attack"
                      : i == 1 ? "defence"
                               : "hp");
    }
}
