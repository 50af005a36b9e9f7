#include "newBattle/CBattleTutorial.h"

#include "shell/RxmlDoc.h"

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
