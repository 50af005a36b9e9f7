// The loading scene's login layer, in its simple form: until the login and
// update screen with its version check, server choice and notice board is
// built, this layer signs the player in so that a run reaches the server.
//
// When signing in is switched on (the desktop host does so when it runs
// against a game server), half a second after it enters it either creates a
// guest account (no stored account) or fetches the profile of the stored
// one, through the request catalogue, and logs what happened. Off, it is an
// empty layer.
#pragma once

#include "engine/engine.h"

class UpdateLayer : public engine::Layer {
public:
    // As the loading scene builds it: an argument object and a touch priority.
    UpdateLayer(engine::Ref* argument, int priority);
    static UpdateLayer* create(engine::Ref* argument, int priority);

    static void setSignInEnabled(bool on);
    static bool isSignInEnabled();

    const char* getDescriptionClass() const override { return "UpdateLayer"; }
    void onEnter() override;

private:
    void signIn(float dt);
};
