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
    // The macro must name the folder that holds Classes/. If Classes/layers.txt cannot be read
    // there, the check reports that and the test fails, so a wrong path does not pass unnoticed.
    Lines problems = layercheck::checkTree(HOLLIN_SOURCE_DIR);
    std::string all;
    // Joined into one text, so that a single failed run shows every problem.
    for (const std::string& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

// The ranks are foundations 0, models 1, shell 2 and app 3. The shell layer has two folders, shell
// and widgets, which may therefore include each other. The remark after '#' also tests that
// readMap cuts it off.
const char* const kMap =
    "layer foundations base\n"
    "layer models model   # the models\n"
    "layer shell shell widgets\n"
    "layer app app\n"
    "link models -> shell Probe toast\n"
    "link models -> shell Probe goBack\n";

// A tree that keeps to kMap: every listed folder, a model declaring the two
// link seams (one through its function, one as a member of a group) and the
// installer filling them.
const std::map<std::string, std::string> kKeptTree = {
    {"Classes/base/Fail.h", ""},
    {"Classes/model/Probe.h",
     "struct Probe {\n"
     "    static hollin::Seam<void()>& toast();\n"
     "    struct Hooks {\n"
     "        hollin::Seam<void()> goBack{\"Probe goBack\", nullptr};\n"
     "    };\n"
     "    static Hooks& hooks();\n"
     "};\n"},
    {"Classes/model/Probe.cpp",
     "// The seam's default does nothing.\n"
     "hollin::Seam<void()>& Probe::toast() {\n"
     "    static hollin::Seam<void()> seam{\"Probe toast\", nullptr};\n"
     "    return seam;\n"
     "}\n"},
    {"Classes/shell/Window.h", ""},
    {"Classes/widgets/Button.h", ""},
    {"Classes/app/Links.cpp",
     "void installLinks() {\n"
     "    Probe::toast().install(g);\n"
     "    Probe::hooks().goBack.install(g);\n"
     "}\n"},
};

// A row names only what differs from kKeptTree; everything else in the tree is known to keep the
// rules, so the expected problems stem from the row alone.
struct TreeCase {
    const char* name;
    // A path that kKeptTree has as well replaces that file's whole text. Replacing
    // Classes/model/Probe.cpp thus takes away the declaration of "Probe toast", while "Probe
    // goBack" stays in the header.
    std::map<std::string, std::string> files;  // path below the root: text, over kKeptTree
    // The complete list, in the order checkTree gives it.
    Lines problems;
    // Most rows leave it out and get the null default, which removes nothing.
    const char* absent = nullptr;  // a folder of kKeptTree taken away
};

const TreeCase kTrees[] = {
    {"DownwardAndSameLayerIncludes",
     {{"Classes/model/Other.cpp", "#include \"model/Probe.h\"\n#include \"base/Fail.h\"\n#include <vector>\n"},
      {"Classes/shell/Window.h", "#include \"widgets/Button.h\"\n#include \"engine/engine.h\"\n"},
      {"Classes/app/AppDelegate.cpp", "#include \"shell/Window.h\"\n"},
      {"engine/Node.h", "#include \"engine/Ref.h\"\n"}},
     {}},
    {"BackEdge",
     {{"Classes/model/Other.cpp", "// a back edge\n#include <map>\n\n  #  include \"shell/Window.h\"\n"}},
     {"Classes/model/Other.cpp:4: models includes shell/Window.h of shell"}},
    {"BackEdgeFromAHeader",
     {{"Classes/base/Text.h", "#include \"model/Probe.h\"\n"}},
     {"Classes/base/Text.h:1: foundations includes model/Probe.h of models"}},
    {"FolderInNoLayer",
     {{"Classes/extras/Thing.cpp", "#include \"app/Links.h\"\n"}},
     {"Classes/extras is in no layer of layers.txt"}},
    {"ListedFolderMissing", {}, {"Classes/widgets is listed in layers.txt but does not exist"}, "Classes/widgets"},
    {"LinkWithoutItsSeam",
     // Declared in a higher layer, and named in the lower one only by a comment.
     {{"Classes/model/Probe.cpp", "// \"Probe toast\" is the shell's\n"},
      {"Classes/shell/Window.cpp", "static hollin::Seam<void()> seam{\"Probe toast\", nullptr};\n"}},
     {"link Probe toast: no file of models declares a seam of that name"}},
    {"DeclarationTheCheckCannotFollow",
     {{"Classes/model/Probe.cpp", "auto* seam = new hollin::Seam<void()>(\"Probe toast\", nullptr);\n"}},
     {"link Probe toast: Classes/model/Probe.cpp declares it in a way the check cannot follow"}},
    {"InstallOutsideTheInstaller",
     {{"Classes/shell/Window.cpp", "void f() { Probe::toast().install(g); }\n"},
      {"Classes/app/AppDelegate.cpp", "void g() {\n    Probe::hooks().goBack . install(h);\n}\n"}},
     {"Classes/app/AppDelegate.cpp:2: installs a seam; only app/Links.cpp does, at start-up",
      "Classes/shell/Window.cpp:1: installs a seam; only app/Links.cpp does, at start-up"}},
    {"LinkSeamAssigned",
     // A model filling the lookup while it lives, a window through the group,
     // and the installer itself with the operator tests use.
     {{"Classes/model/Backpack.cpp", "Backpack::Backpack() {\n    Probe::toast() = [] { show(); };\n}\n"},
      {"Classes/shell/Window.cpp",
       "void f(Probe::Hooks* h) {\n    h->goBack = nullptr;\n    Probe::hooks().goBack=g;\n}\n"},
      {"Classes/app/Links.cpp", "void installLinks() {\n    Probe::toast () = g;\n}\n"}},
     {"Classes/app/Links.cpp:2: assigns the link seam Probe toast; only app/Links.cpp fills it, with install",
      "Classes/model/Backpack.cpp:2: assigns the link seam Probe toast; only app/Links.cpp fills it, with install",
      "Classes/shell/Window.cpp:2: assigns the link seam Probe goBack; only app/Links.cpp fills it, with install",
      "Classes/shell/Window.cpp:3: assigns the link seam Probe goBack; only app/Links.cpp fills it, with install"}},
    {"ComparisonsCommentsAndTextsFillNothing",
     {{"Classes/shell/Window.cpp",
       "bool f() { return Probe::toast() == nullptr || Probe::hooks().goBack != g; }\n"
       "// a test replaces it: Probe::toast() = [] {}; the app calls seam.install(fn)\n"
       "/* Probe::hooks().goBack = g; */ const char* s = \"Probe::toast() = x; a.install(b)\";\n"
       "int goBack = 3, toast = 4;\n"
       "void g() { goBack = 5; toast = 6; }\n"}},
     {}},
    {"EngineIncludesTheGame",
     {{"host/Loop.cpp", "#include \"base/Singleton.h\"\n"}},
     {"host/Loop.cpp:1: host includes base/Singleton.h of the game"}},
};

class LayerCheckTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(LayerCheckTree, FindsWhatGoesAgainstTheLayers) {
    const TreeCase& c = GetParam();
    std::filesystem::path root = testsupport::makeTempDir("layers");
    // A copy, so that one row's changes do not reach the next.
    std::map<std::string, std::string> files = kKeptTree;
    for (const auto& [path, text] : c.files) files[path] = text;
    // Set after the row's files, so every tree is judged by kMap.
    files["Classes/layers.txt"] = kMap;
    for (const auto& [path, text] : files) {
        // An output stream creates a file but not its folders, so these must come first.
        std::filesystem::create_directories((root / path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // checkTree reads it.
        std::ofstream(root / path) << text;
    }
    // Only now, since writing the kept tree has just created this folder.
    if (c.absent) std::filesystem::remove_all(root / c.absent);
    // Compares number, order and wording, so a change to a message in checkTree needs the same
    // change in kTrees. It is an EXPECT so that the removal below also runs after a mismatch.
    EXPECT_EQ(layercheck::checkTree(root.string()), c.problems);
    std::filesystem::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Trees, LayerCheckTree, ::testing::ValuesIn(kTrees), testsupport::caseNames(&TreeCase::name));

TEST(LayerCheck, ReportsLinesItCannotRead) {
    std::filesystem::path root = testsupport::makeTempDir("layers");
    std::filesystem::create_directories(root / "Classes/base");
    // The first line is valid and its folder exists, so it adds no problem. The second has three
    // words and no arrow, while a link needs at least five words with "->" as the third.
    std::ofstream(root / "Classes/layers.txt") << "layer base base\nlink models shell\n";
    Lines problems = layercheck::checkTree(root.string());
    // An ASSERT, because the next line reads the first element, which an empty list does not have.
    ASSERT_EQ(problems.size(), 1u);
    // Only a part is compared, since the message begins with the path of the temporary folder. The
    // 2 shows that lines are counted from 1.
    EXPECT_NE(problems[0].find("layers.txt:2: neither"), std::string::npos) << problems[0];
    std::filesystem::remove_all(root);
}

}  // namespace
