// The include check: the real tree keeps to its layers, and the check itself
// finds what goes against them in small trees made for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "layers/LayerCheck.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(LayerCheck, TheTreeKeepsToItsLayers) {
    Lines problems = layercheck::checkTree(HOLLIN_SOURCE_DIR);
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

const char* const kMap =
    "layer foundations base\n"
    "layer models model   # the models\n"
    "layer shell shell widgets\n"
    "layer app app\n"
    "link models -> shell Probe toast\n";

struct TreeCase {
    const char* name;
    std::map<std::string, std::string> files;  // path below the root: text
    Lines problems;
};

const TreeCase kTrees[] = {
    {"DownwardAndSameLayerIncludes",
     {{"Classes/model/Probe.cpp",
       "#include \"model/Probe.h\"\n#include \"base/Fail.h\"\n#include <vector>\n"
       "hollin::Seam<void()> s{\"Probe toast\", nullptr};\n"},
      {"Classes/shell/Window.h", "#include \"widgets/Button.h\"\n#include \"engine/engine.h\"\n"},
      {"Classes/app/Links.cpp", "#include \"shell/Window.h\"\nvoid f() { Probe::toast().install(g); }\n"},
      {"engine/Node.h", "#include \"engine/Ref.h\"\n"}},
     {}},
    {"BackEdge",
     {{"Classes/model/Probe.cpp", "// \"Probe toast\"\n#include <map>\n\n  #  include \"shell/Window.h\"\n"}},
     {"Classes/model/Probe.cpp:4: models includes shell/Window.h of shell"}},
    {"BackEdgeFromAHeader",
     {{"Classes/model/Probe.cpp", "\"Probe toast\""}, {"Classes/base/Text.h", "#include \"model/Probe.h\"\n"}},
     {"Classes/base/Text.h:1: foundations includes model/Probe.h of models"}},
    {"FolderInNoLayer",
     {{"Classes/model/Probe.cpp", "\"Probe toast\""}, {"Classes/extras/Thing.cpp", "#include \"app/Links.h\"\n"}},
     {"Classes/extras is in no layer of layers.txt"}},
    {"LinkWithoutItsSeam",
     {{"Classes/shell/Window.cpp", "\"Probe toast\""}},
     {"link Probe toast: no file of models declares a seam of that name"}},
    {"InstallBelowTheTop",
     {{"Classes/model/Probe.cpp", "\"Probe toast\""},
      {"Classes/shell/Window.cpp", "void f() { Probe::toast().install(g); }\n"}},
     {"Classes/shell/Window.cpp: installs a seam; only app does, at start-up"}},
    {"EngineIncludesTheGame",
     {{"Classes/model/Probe.cpp", "\"Probe toast\""}, {"host/Loop.cpp", "#include \"base/Singleton.h\"\n"}},
     {"host/Loop.cpp:1: host includes base/Singleton.h of the game"}},
};

class LayerCheckTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(LayerCheckTree, FindsWhatGoesAgainstTheLayers) {
    const TreeCase& c = GetParam();
    std::filesystem::path root = testsupport::makeTempDir("layers");
    std::map<std::string, std::string> files = c.files;
    files["Classes/layers.txt"] = kMap;
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    EXPECT_EQ(layercheck::checkTree(root.string()), c.problems);
    std::filesystem::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Trees, LayerCheckTree, ::testing::ValuesIn(kTrees), testsupport::caseNames(&TreeCase::name));

TEST(LayerCheck, ReportsLinesItCannotRead) {
    std::filesystem::path root = testsupport::makeTempDir("layers");
    std::filesystem::create_directories(root / "Classes");
    std::ofstream(root / "Classes/layers.txt") << "layer base base\nlink models shell\n";
    Lines problems = layercheck::checkTree(root.string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("layers.txt:2: neither"), std::string::npos) << problems[0];
    std::filesystem::remove_all(root);
}

}  // namespace
