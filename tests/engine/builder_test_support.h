// Shared set-up of the builder reader tests: the builder fixtures folder as a
// search path, so "ccbi/<name>" finds tests/data/builder/ccbi/<name>.ccbi.
#pragma once

#include <string>

#include "engine/engine.h"
#include "support/EngineFixture.h"

namespace buildertest {

class BuilderTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/builder/", true);
    }

    // Loads a fixture by its game-style name ("ccbi/timeline") with the default library.
    engine::Node* load(const std::string& name, engine::Ref* owner = nullptr,
                       const engine::Size& parentSize = engine::Size(1136, 640)) {
        reader_ = engine::BuilderReader::create();
        return reader_->readNodeGraphFromFile(name, owner, parentSize);
    }

    engine::RefPtr<engine::BuilderReader> reader_;
};

}  // namespace buildertest
