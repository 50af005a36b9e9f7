// Fixture for the static table tests: every table dropped before and after a
// case (the base fixture's reset), the search path pointed at one fixture
// folder, no language chosen unless a case picks one.
#pragma once

#include <string>

#include "data/GameData.h"
#include "base/CLanguage.h"
#include "base/Singleton.h"
#include "support/EngineFixture.h"

class TablesTest : public testsupport::EngineTest {
protected:
    // Every table and the chosen language dropped, as before a first start.
    static void dropTablesAndLanguage() {
        hollin::SingletonRegistry::reset(
            {hollin::ResetScope::Tables, hollin::ResetScope::Texts, hollin::ResetScope::Services});
    }
    static std::string fixtureDir(const std::string& group) {
        return std::string(HOLLIN_TEST_DATA_DIR) + "/tables/" + group + "/";
    }
    // Tables read from tests/data/tables/<group>/ only.
    void useFixtures(const std::string& group) { useFolder(fixtureDir(group)); }
    void useFolder(const std::string& folder) {
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({folder});
        files->purgeCachedEntries();
    }
    // Chooses the language as the launch does (stored "UserLanguage"), then
    // puts the search path back to the fixture folder.
    void useLanguage(const std::string& code, const std::string& group) {
        engine::UserDefault::getInstance()->setStringForKey("UserLanguage", code);
        CLanguage::Self()->initLanguageEngine();
        useFixtures(group);
    }
    // Writes a file into the writable folder (which then serves as the search path).
    void writeFixture(const std::string& name, const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(writableDir_ + name, text));
        useFolder(writableDir_);
    }
};
