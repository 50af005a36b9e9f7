/*
 * Looks up shown texts in one map that also carries the language code under a reserved key. When
 * getData finds no code and the application exists, it runs initLanguageEngine, which stores a
 * code, rebuilds the search path from it and has the text file read through that path. Rows are
 * merged into the map, so those of an earlier read stay unless overwritten.
 */
#include "base/CLanguage.h"

#include <vector>

#include "base/Singleton.h"
#include "engine/engine.h"
#include "base/ResourceManager.h"
#include "base/TableRows.h"
#include "base/UpdatePath.h"

namespace {

hollin::Singleton<CLanguage> g_language{
    "CLanguage", hollin::ResetOrder::CLanguage, {[](CLanguage& made) { made.readXmlData(); }}};
const char* const kCodeKey = "cLang";
const char* const kFile = "Language.xml";

// Every two-character sequence backslash + 'n' becomes a line break.
std::string withLineBreaks(std::string s) {
    for (size_t at = s.find("\\n"); at != std::string::npos; at = s.find("\\n", at + 1)) s.replace(at, 2, "\n");
    return s;
}

}  // namespace

CLanguage* CLanguage::Self() { return g_language.get(); }

void CLanguage::reset() { g_language.drop(); }

void CLanguage::resetIfFileChanged() {
    CLanguage* texts = g_language.peek();
    if (texts && !texts->read_.current(kFile)) reset();
}

std::string CLanguage::getData(const std::string& text) {
    auto code = texts_.find(kCodeKey);
    if (code == texts_.end() && engine::Application::getInstance()) {
        initLanguageEngine();
        code = texts_.find(kCodeKey);
    }
    if (text == kCodeKey) return getCurrentLanguage();
    if (code == texts_.end() || code->second != "zh") {
        auto it = texts_.find(text);
        if (it != texts_.end()) return it->second;
    }
    return text;
}

std::string CLanguage::getCurrentLanguage() { return texts_[kCodeKey]; }

void CLanguage::initLanguageEngine() {
    engine::log("@@ LANGD: Init - Multiple language support entrance");
    std::string code;
    if (engine::UserDefault::isAvailable()) {
        auto* settings = engine::UserDefault::getInstance();
        code = settings->getStringForKey("UserLanguage", "");
        // Chat polling stays off after every start until the player opens chat.
        settings->setStringForKey("ChatEnabled", "No");
        settings->flush();
    }
    if (code.empty()) {
        engine::LanguageType system = engine::Application::getInstance()
                                          ? engine::Application::getInstance()->getCurrentLanguage()
                                          : engine::Application::languageFromCode(engine::platform::systemLanguage());
        // A stored choice is used as it stands; only without one does the system language decide,
        // and everything but Chinese gives en. The result is not saved, so a later start asks the
        // system again.
        code = system == engine::LanguageType::Chinese ? "zh" : "en";
    }
    // reloadResources reads the code from the map, so it must be there before the call.
    texts_[kCodeKey] = code;
    reloadResources();
    // The reread file must not replace the code.
    texts_[kCodeKey] = code;
}

void CLanguage::reloadResources() {
    std::string code = getCurrentLanguage();
    ResourceManager::getInstance()->setLanguage(code);
    std::string update = CommonUtils::getUpdatePath();
    std::string assets = ResourceManager::assetRoot();
    auto* files = engine::FileUtils::getInstance();
    // Earlier paths win: for en, the update's Data_en comes first, then the assets' Data_en, then
    // the update's Data.
    files->setSearchPaths({update + "Data_" + code + "/", assets + "Data_" + code + "/", update + "Data/", update});
    for (const char* folder : {"Data", "Animation", "Audio", "FNT", "Uncompressed"}) files->addSearchPath(folder);
    // Cached lookups belong to the old search path and must go before the text file is looked up.
    files->purgeCachedEntries();
    readXmlData();
}

void CLanguage::readXmlData() {
    if (read_.current(kFile)) return;
    read_.note(kFile);
    tables::forEachRow(
        kFile,
        [this](const tables::Row& row) {
            const char* key = row.attribute("key");
            const char* shown = row.attribute("string");
            // Keys are converted as well, so a source text with a real line break finds its row.
            if (key && shown) texts_[withLineBreaks(key)] = withLineBreaks(shown);
        },
        tables::Parser::Rxml);
}
