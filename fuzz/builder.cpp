// The UI builder reader: a builder file read into a node tree under an owner
// that takes every member and selector, every timeline of the file played to
// its end, and the tree dumped as the inspection does.
#include "engine/engine.h"
#include "support/FuzzSupport.h"

namespace {

class Owner : public engine::Ref,
              public engine::BuilderMemberAssigner,
              public engine::BuilderSelectorResolver,
              public engine::BuilderNodeLoadedListener {
public:
    bool onAssignBuilderMember(const std::string&, engine::Node* node) override {
        members_.push_back(node);
        return true;
    }
    engine::BuilderCallback onResolveBuilderSelector(const std::string&, engine::Node*) override {
        return [](engine::Ref*) {};
    }
    void onBuilderNodeLoaded(engine::Node* root, engine::BuilderAnimationManager*) override { root_ = root; }

    std::vector<engine::RefPtr<engine::Node>> members_;
    engine::Node* root_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    engine::RefPtr<Owner> owner(new Owner());
    owner->release();
    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);

    engine::BuilderReader* reader = engine::BuilderReader::create();
    engine::Node* root =
        reader->readNodeGraphFromString(fuzzsupport::text(data, size), "fuzz", owner.get(), engine::Size(1136, 640));
    if (root) {
        scene->addChild(root);
        if (engine::BuilderAnimationManager* timelines = engine::BuilderAnimationManager::fromNode(root)) {
            for (const std::string& name : timelines->getSequenceNames()) {
                timelines->runAnimationsForSequenceNamed(name);
                float duration = std::min(timelines->getSequenceDuration(name), 10.f);
                for (float t = 0; t <= duration + 0.1f; t += 0.25f) engine::Director::getInstance()->tick(0.25f);
            }
        }
        engine::dumpTree(root);
    }
    scene->removeAllChildren();
    return 0;
}
