// The builder reader: trees, properties, binding through the owner, and
// damaged or missing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder_test_support.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

// A node class of a test family: it has a "title" property of its own and
// takes a selector, as menu items and controls will.
class TestButton : public Node {
public:
    static TestButton* create() { return make<TestButton>(); }
    const char* getDescriptionClass() const override { return "TestButton"; }
    std::string title;
    BuilderCallback callback;
    std::vector<std::string> events;
};

// Registers the class in two steps: registerClass sets up creation and property handling, then the
// stored loader is copied, given a selector hook and registered again under the same name. SetUp
// calls this after registerDefaultLoaders, and the class names "Node" as its base.
void registerTestButton(NodeLoaderLibrary& lib) {
    lib.registerClass<TestButton>("TestButton", "Node", [](TestButton* b, const BuilderProperty& p) {
        // Returning false passes the property on instead of dropping it. "position" is then
        // handled by the Node base, while "frame", which no class in the chain takes, ends in the
        // unknown-property log line.
        if (p.name() != "title") return false;
        p.getString(b->title);
        return true;
    });
    // This is a copy, so setting bindSelector below changes nothing in the library until
    // registerNodeLoader puts the copy back. The dereference relies on registerClass having run
    // first.
    NodeLoader loader = *lib.getNodeLoader("TestButton");
    loader.bindSelector = [](Node* node, const BuilderSelector& s) {
        auto* b = dynamic_cast<TestButton*>(node);
        // The cast gives null for a node of any other class, and then neither callback nor events
        // is written.
        if (!b) return false;
        b->callback = s.callback;
        b->events = s.controlEvents;
        return true;
    };
    lib.registerNodeLoader("TestButton", loader);
}

// Records every call of the reader, and keeps its members as a game screen does.
class RecordingOwner : public Ref,
                       public BuilderMemberAssigner,
                       public BuilderSelectorResolver,
                       public BuilderNodeLoadedListener {
public:
    // Every request is recorded before a name is compared, so names that no line below takes still
    // show up in calls. A known name with a node of the wrong class leaves its member empty. A
    // name that matches nothing falls through to false, which makes the reader log that the owner
    // did not take it.
    bool onAssignBuilderMember(const std::string& memberName, Node* node) override {
        calls.push_back("member " + memberName);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_root", Layer, root);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_cover", LayerColor, cover);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_panel", Node, panel);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_label", NodeRGBA, label);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_start", TestButton, start);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_wrongCover", LayerColor, wrongCover);
        return false;
    }
    // An empty callback means the name is unknown: the reader logs that and leaves the node's
    // callback unset. The owner is asked before the reader finds out whether the node can take a
    // selector, so "onMenu" is recorded here although its plain node ignores it.
    BuilderCallback onResolveBuilderSelector(const std::string& selectorName, Node* node) override {
        calls.push_back("selector " + selectorName);
        // The returned callback holds a bare this, so it must not be called once the owner is
        // gone. A counted reference would form a cycle, because the owner holds the button through
        // start and the button holds the callback.
        if (selectorName == "onStart" || selectorName == "onMenu")
            return [this, selectorName](Ref* sender) {
                auto* n = dynamic_cast<Node*>(sender);
                // The node's name goes into the record, so a test can check which sender was
                // passed; a sender that is not a Node is written as "?".
                fired.push_back(selectorName + " from " + (n ? n->getName() : "?"));
            };
        return {};
    }
    // Copies the child count and opacity at the moment of the call. Reading them after the load
    // could not show whether the tree was already finished when the owner was told. A member not
    // yet bound gives 0, which differs from the 2 and 64 the test expects.
    void onBuilderNodeLoaded(Node* r, BuilderAnimationManager* manager) override {
        calls.push_back("loaded");
        loadedRoot = r;
        loadedManager = manager;
        // The tree must be complete and bound by now.
        panelChildrenAtLoad = panel ? panel->getChildrenCount() : 0;
        labelOpacityAtLoad = label ? label->getOpacity() : 0;
    }

    std::vector<std::string> calls, fired;
    RefPtr<Layer> root;
    RefPtr<LayerColor> cover;
    RefPtr<Node> panel;
    RefPtr<NodeRGBA> label;
    RefPtr<TestButton> start;
    RefPtr<LayerColor> wrongCover = LayerColor::create();  // must be emptied by a node of another class
    // Plain pointers that own nothing. The tests only compare their addresses, while root keeps
    // the loaded tree alive.
    Node* loadedRoot = nullptr;
    BuilderAnimationManager* loadedManager = nullptr;
    size_t panelChildrenAtLoad = 0;
    uint8_t labelOpacityAtLoad = 0;
};

// Adds a library that knows TestButton and an owner that records its calls. The inherited load()
// creates its reader without this library, so tests that need TestButton go through
// loadOwnerFixture or pass library_ themselves.
class BuilderReaderTest : public buildertest::BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        library_.registerDefaultLoaders();
        registerTestButton(library_);
        owner_ = make<RecordingOwner>();
    }

    // The reader stays in reader_ so that a test can still ask it for its animation manager after
    // the load. The parent size is a parameter because percent sizes and positions in the layout
    // are worked out from it.
    Node* loadOwnerFixture(const Size& parentSize) {
        reader_ = BuilderReader::create(&library_);
        return reader_->readNodeGraphFromFile("ccbi/owner", owner_, parentSize);
    }

    NodeLoaderLibrary library_;
    RefPtr<RecordingOwner> owner_;
};

TEST_F(BuilderReaderTest, BindsMembersAndSelectorsInFileOrderThenReportsTheLoadedTree) {
    LogCapture logs;
    Node* root = loadOwnerFixture(Size(1000, 500));
    ASSERT_NE(root, nullptr);

    // The whole list is compared, so a missing, extra or swapped call fails the test. For the
    // start node the member comes before the selector, and "loaded" comes once, after every
    // binding.
    const std::vector<std::string> expected = {
        "member m_root",    "member m_cover",      "member m_panel",  "member m_label",
        "member m_start",   "selector onStart",    "selector onMenu", "selector onNobody",
        "member m_unknown", "member m_wrongCover", "loaded",
    };
    EXPECT_EQ(owner_->calls, expected);

    // The members are the nodes of the returned tree.
    EXPECT_EQ(owner_->root.get(), root);
    EXPECT_EQ(owner_->loadedRoot, root);
    EXPECT_EQ(owner_->cover.get(), findByName(root, "cover"));
    EXPECT_EQ(owner_->label.get(), findByName(root, "label"));
    EXPECT_EQ(owner_->start.get(), findByName(root, "start"));
    // Both numbers were taken inside onBuilderNodeLoaded. They show that the panel had its
    // children and the label its opacity before the owner was told.
    EXPECT_EQ(owner_->panelChildrenAtLoad, 2u);
    EXPECT_EQ(owner_->labelOpacityAtLoad, 64);
    ASSERT_NE(owner_->loadedManager, nullptr);
    // The callback, the reader and the root node must all lead to one and the same manager, since
    // a game may reach it by any of these ways.
    EXPECT_EQ(owner_->loadedManager, reader_->getAnimationManager());
    EXPECT_EQ(owner_->loadedManager, BuilderAnimationManager::fromNode(root));

    // A member of the wrong class is logged as an assertion and left empty;
    // a name the owner does not know is logged by the reader.
    EXPECT_EQ(owner_->wrongCover.get(), nullptr);
    EXPECT_TRUE(logs.contains("builder member m_wrongCover is not of the expected class function:"));
    EXPECT_TRUE(logs.contains("member 'm_unknown' was not taken by the owner"));
}

// Covers three outcomes: a selector that is bound, one that the owner knows but the node's class
// cannot take, and one that the node could take but the owner does not know.
TEST_F(BuilderReaderTest, SelectorsReachTheNodesThatTakeThem) {
    LogCapture logs;
    ASSERT_NE(loadOwnerFixture(Size(1136, 640)), nullptr);
    ASSERT_TRUE(owner_->start);
    ASSERT_TRUE(owner_->start->callback);
    EXPECT_EQ(owner_->start->events, (std::vector<std::string>{"touchUpInside", "touchDown"}));
    // The callback is called directly, with no touch involved. The button passes itself as the
    // sender, which is where "from start" in the record comes from.
    owner_->start->callback(owner_->start);
    EXPECT_EQ(owner_->fired, std::vector<std::string>{"onStart from start"});

    // A plain node takes no selector; a name the owner does not know binds nothing.
    EXPECT_TRUE(logs.contains("class 'Node' takes no selector; 'onMenu' ignored"));
    EXPECT_TRUE(logs.contains("selector 'onNobody' is not known to the owner"));
    // This node is a TestButton and so could hold a callback. That it stays empty is due to the
    // owner's empty answer, not to the node's class.
    auto* nobody = dynamic_cast<TestButton*>(findByName(owner_->root, "nobody"));
    ASSERT_NE(nobody, nullptr);
    EXPECT_FALSE(nobody->callback);
}

TEST_F(BuilderReaderTest, AppliesPropertiesAlongTheClassChainAndAgainstTheParentSize) {
    Node* root = loadOwnerFixture(Size(1000, 500));
    ASSERT_NE(root, nullptr);
    // Percent sizes and positions refer to the parent: the reader's parent
    // size for the root, the parent's content size below it.
    EXPECT_EQ(root->getContentSize(), Size(1000, 500));
    auto* rootLayer = dynamic_cast<Layer*>(root);
    ASSERT_NE(rootLayer, nullptr);
    EXPECT_EQ(rootLayer->getTouchPriority(), -5);
    EXPECT_EQ(rootLayer->getTouchMode(), TouchMode::OneByOne);

    auto* cover = dynamic_cast<LayerColor*>(findByName(root, "cover"));
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getTag(), 7);
    // Half of the parent's 1000 and a quarter of its 500. The parent is not square, so taking the
    // wrong axis would give 250 by 250 and fail.
    EXPECT_EQ(cover->getContentSize(), Size(500, 125));
    EXPECT_EQ(cover->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(cover->getOpacity(), 128);
    EXPECT_EQ(cover->getZOrder(), -1);

    Node* panel = findByName(root, "panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(), Vec2(500, 250));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(panel->getContentSize(), Size(200, 100));
    // The two scales differ, so swapping the axes or using one value for both would be noticed.
    EXPECT_EQ(panel->getScaleX(), 2.f);
    EXPECT_EQ(panel->getScaleY(), 3.f);
    EXPECT_EQ(panel->getRotation(), 45.f);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getZOrder(), 2);
    // Children are in z order: the cover (-1) comes first.
    EXPECT_EQ(root->getChildren().front(), cover);

    auto* start = dynamic_cast<TestButton*>(findByName(root, "start"));
    ASSERT_NE(start, nullptr);
    // The button hangs below the panel, not directly below the root, so this also checks the
    // nesting.
    EXPECT_EQ(start->getParent(), panel);
}

TEST_F(BuilderReaderTest, ClassPropertiesOfARegisteredFamilyAndBaseProperties) {
    reader_ = BuilderReader::create(&library_);
    LogCapture logs;
    // One property for each way through the class chain: "title" is taken by TestButton's own
    // handler, "position" by its Node base and "frame" by nobody. The second argument names the
    // source and comes first in the log line. No owner is needed for a layout that binds nothing.
    Node* root = reader_->readNodeGraphFromString(
        R"({"root": {"class": "TestButton", "properties": {"title": "Go", "position": [3, 4], "frame": "x"}}})",
        "inline", nullptr, Size(100, 100));
    auto* button = dynamic_cast<TestButton*>(root);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title, "Go");
    EXPECT_EQ(button->getPosition(), Vec2(3, 4));
    EXPECT_TRUE(logs.contains("inline: TestButton at root: unknown property 'frame' ignored"));
}

TEST_F(BuilderReaderTest, MissingFileGivesNoTree) {
    LogCapture logs;
    reader_ = BuilderReader::create(&library_);
    EXPECT_EQ(reader_->readNodeGraphFromFile("ccbi/NoSuchLayout", owner_), nullptr);
    EXPECT_TRUE(logs.contains("builder: cannot read \"ccbi/NoSuchLayout.ccbi\""));
    // A failed read leaves no manager behind, and the owner hears nothing at all, not even the
    // loaded call.
    EXPECT_EQ(reader_->getAnimationManager(), nullptr);
    EXPECT_TRUE(owner_->calls.empty());
}

TEST_F(BuilderReaderTest, ExplicitExtensionIsKept) {
    reader_ = BuilderReader::create(&library_);
    // If the extension were added a second time, the reader would look for "owner.ccbi.ccbi" and
    // return null.
    EXPECT_NE(reader_->readNodeGraphFromFile("ccbi/owner.ccbi", nullptr, Size(10, 10)), nullptr);
}

// Damaged descriptions: each is logged, none crashes, and whatever can be
// built still is.
struct DamagedCase {
    // Used twice: as the source name handed to the reader, which then starts log lines such as
    // "cut: not a builder file", and as the label from which the test case gets its name.
    const char* label;
    const char* json;
    // False where the text cannot be parsed, has no root, or has a root that is not an object. Any
    // root object gives a tree, however bad its contents are.
    bool buildsTree;
    // Each fragment must appear somewhere in the log. Further log lines do not fail the case.
    std::vector<const char*> logged;
};

class BuilderDamagedFileTest : public buildertest::BuilderTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(BuilderDamagedFileTest, IsLoggedAndSurvived) {
    const DamagedCase& c = GetParam();
    LogCapture logs;
    // Created without a library or an owner, so the cases rest on the default classes alone.
    RefPtr<BuilderReader> reader = BuilderReader::create();
    Node* root = reader->readNodeGraphFromString(c.json, c.label, nullptr, Size(100, 100));
    EXPECT_EQ(root != nullptr, c.buildsTree);
    for (const char* fragment : c.logged) EXPECT_TRUE(logs.contains(fragment)) << fragment << "\n" << logs.joined();
}

// Some cases show an order of checks. In "badvalues" the opacity of 300 is reported for the node's
// class, not its range, so the class is checked first. In "badchildren" the second child is still
// read after the first is rejected, and paths count children from 0. In "badtimelines" B gives no
// duration, yet a key at 9 lies after its end, so a shorter default applies. In "colourkeys" the
// values are fine, but a root without a class has no colour to animate.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderDamagedFileTest,
    ::testing::Values(
        DamagedCase{"empty", "", false, {"empty: not a builder file"}},
        DamagedCase{"cut", R"({"root": {"class": "Node", )", false, {"cut: not a builder file"}},
        DamagedCase{"list", "[1, 2]", false, {"list: no root node"}},
        DamagedCase{"rootless", R"({"timelines": []})", false, {"rootless: no root node"}},
        DamagedCase{"rootnumber", R"({"root": 5})", false, {"node at root is not an object", "no root node"}},
        DamagedCase{
            "unknownclass",
            R"({"root": {"class": "ParticleSystem", "name": "s", "properties": {"frame": "a.png"}}})",
            true,
            {"unknown class 'ParticleSystem' at root; built as Node", "Node 's': unknown property 'frame' ignored"}},
        DamagedCase{"badvalues",
                    R"({"root": {"class": "Layer", "tag": "x", "colour": 1, "properties": {
                        "position": "abc", "size": [-1, 2], "scale": [1e300, 1], "rotation": null,
                        "opacity": 300, "color": [1, 2], "visible": 1, "zOrder": 1.5, "touchMode": "sideways"}}})",
                    true,
                    {"'tag' must be a whole number", "unknown key 'colour' ignored", "'position' expects [x, y]",
                     "'size' expects [width, height]", "'scale' expects a number or [x, y]",
                     "'rotation' expects a number", "'visible' expects true or false", "'zOrder' expects a whole",
                     "'touchMode' expects", "property 'opacity' needs a node with colour and opacity"}},
        DamagedCase{"badchildren",
                    R"({"root": {"children": [5, {"name": "ok", "children": {"a": 1}}], "properties": []}})",
                    true,
                    {"node at root/0 is not an object", "'children' must be a list", "'properties' must be an object"}},
        DamagedCase{
            "badtimelines",
            R"({"version": 7, "extra": true, "timelines": [{"duration": 1}, {"name": "A", "duration": -1},
                        {"name": "B", "autoPlay": true}, {"name": "B"}, {"name": "C", "autoPlay": true, "loop": 1}],
                        "root": {"class": "NodeRGBA", "keyframes": {
                          "Nope": {"opacity": []},
                          "B": {"size": [], "opacity": [{"value": 1}, {"time": -1, "value": 1},
                                {"time": 0, "value": 999}, {"time": 9, "value": 5, "easing": "wobble", "rate": 0}],
                                "scale": 3}}}})",
            true,
            {"unknown version", "unknown key 'extra' ignored", "timeline 0 has no name",
             "timeline 'A' has a bad duration", "timeline 'B' is repeated",
             "timeline 'C' also asks for auto-play; 'B' keeps it", "timeline 'C': unknown key 'loop'",
             "keyframes for unknown timeline 'Nope'", "property 'size' cannot be animated", "needs a time and a value",
             "has a bad time", "'opacity' expects a whole number from 0 to 255", "lies after the timeline's end",
             "unknown easing", "bad easing rate", "keyframes of 'scale' must be a list"}},
        DamagedCase{"colourkeys",
                    R"({"timelines": [{"name": "T", "duration": 1}],
                        "root": {"keyframes": {"T": {"color": [{"time": 0, "value": [1, 2, 3]}]}}}})",
                    true,
                    {"property 'color' needs a node with colour and opacity"}}),
    testsupport::caseNames(&DamagedCase::label));

TEST_F(BuilderReaderTest, DeepTreesAreCutInsteadOfExhaustingTheStack) {
    std::string json;
    const int levels = 5000;
    // Each round opens one object and its child list, and "{}" is the innermost node, so 5001
    // nodes are nested. That is two JSON levels per node, which the parser has to get through
    // before the reader can cut anything.
    for (int i = 0; i < levels; ++i) json += R"({"children": [)";
    json += "{}";
    for (int i = 0; i < levels; ++i) json += "]}";
    json = R"({"root": )" + json + "}";
    LogCapture logs;
    RefPtr<BuilderReader> reader = BuilderReader::create();
    Node* root = reader->readNodeGraphFromString(json, "deep", nullptr, Size(10, 10));
    ASSERT_NE(root, nullptr);
    int depth = 1;
    // Follows the single child down from the root. The root itself counts as level 1, so 64 levels
    // means 63 steps down.
    for (Node* n = root; !n->getChildren().empty(); n = n->getChildren().front()) ++depth;
    EXPECT_EQ(depth, 64);
    EXPECT_TRUE(logs.contains("nested deeper than 64 levels are skipped"));
}

TEST_F(BuilderReaderTest, SampleLayoutLoadsWithTheDefaultLibrary) {
    // Takes on only the member role, without selectors or the loaded call, so loading must work
    // with an owner that has just one of them. Answering true for every name accepts them all, and
    // names keeps their order.
    struct SampleOwner : Ref, BuilderMemberAssigner {
        bool onAssignBuilderMember(const std::string& memberName, Node* node) override {
            names.push_back(memberName);
            return true;
        }
        std::vector<std::string> names;
    };
    RefPtr<SampleOwner> owner = make<SampleOwner>();
    Node* root = load("ccbi/Sample", owner);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(owner->names, (std::vector<std::string>{"m_backdrop", "m_panel", "m_title", "m_startButton"}));
    auto* manager = BuilderAnimationManager::fromNode(root);
    ASSERT_NE(manager, nullptr);
    // No test line starts a timeline, so Intro must have been started by the load itself.
    EXPECT_EQ(manager->getRunningSequenceName(), "Intro");
    EXPECT_EQ(manager->getSequenceNames(), (std::vector<std::string>{"Intro", "Pulse"}));
}

}  // namespace
