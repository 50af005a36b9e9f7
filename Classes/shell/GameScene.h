// The root scene: the only scene the director ever runs. The loading, main
// and battle scenes are nodes swapped into its container; its second child is
// a spare empty node. Loading pages and dialogs may be added beside them.
#pragma once

#include "base/Singleton.h"
#include "engine/engine.h"

class GameScene : public engine::Scene, public engine::KeypadDelegate {
public:
    // Created on first use; lives for the process (tests may destroy it).
    static GameScene* getInstance();
    static void destroyInstance();

    const char* getDescriptionClass() const override { return "GameScene"; }

    // Removes every child of the container, then adds the node to it.
    void addScene(engine::Node* node);
    // Removes every child of the container.
    void removeScene();
    // Removes every child of the root other than the container and the spare node.
    void removeOther();
    // Ends the director.
    void forceClose();

    engine::Node* getContainer() const { return container_; }
    engine::Node* getSpare() const { return spare_; }

    // The back key asks the host to close the application; the root takes it
    // while it runs.
    void keyBackClicked() override;
    void onEnter() override;
    void onExit() override;

private:
    friend class hollin::Singleton<GameScene>;
    GameScene() = default;
    bool init() override;
    engine::Node* container_ = nullptr;
    engine::Node* spare_ = nullptr;
};
