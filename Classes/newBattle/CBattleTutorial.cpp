#include "newBattle/CBattleTutorial.h"

#include "base/RxmlDoc.h"

namespace {
hollin::Singleton<CBattleTutorial> gTutorial{"CBattleTutorial", hollin::ResetOrder::CBattleTutorial};
}  // namespace

CBattleTutorial* CBattleTutorial::Self() { return gTutorial.get(); }
void CBattleTutorial::reset() { gTutorial.drop(); }

CBattleTutorial::CBattleTutorial() {
    RxmlDoc doc("battleTutorial.xml");
    if (!RxmlDoc::isParseSuccess()) return;
    RxmlNode* root = doc.getRootNode();
    if (!root) return;
    for (RxmlNode* row = root->first_node(); row; row = row->next_sibling())
        lines_.push_back(RxmlDoc::valueOf(RxmlDoc::findAttr(row, "text")));
}

std::string CBattleTutorial::getBattleLog() {
    std::string line = cursor_ < lines_.size() ? lines_[cursor_] : std::string();
    next();
    return line;
}
