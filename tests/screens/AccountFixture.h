// The account windows on a signed-in account of the local game server: the
// player logs in with chosen values, the main scene shows the hub with the
// top bar's gem counter on it, and the tests open the account window from
// the hub's portrait action, then tap, type and read what the windows show.
#pragma once

#include <map>
#include <string>

#include "FlowFixture.h"

class UserInfoPanelRMB;

class AccountTest : public FlowTest {
protected:
    void SetUp() override;

    // Logs in with these values, enters the main scene and puts the top bar's
    // gem counter on the hub.
    void enterHub(const std::map<std::string, std::string>& values);
    // The hub's portrait action: the account window opens.
    engine::Layer* openAccount();
    // The top window of the main scene, or null.
    engine::Layer* top();
    // Windows on the main scene's stack, the hub included.
    size_t windows();
    // Taps the node of that name on the top window; false when there is none.
    bool tap(const std::string& name);
    // Types the text into the top window's edit box in place of what it held,
    // then ends the editing.
    void type(const std::string& text);
    // The text of the label of that name on the top window.
    std::string labelText(const std::string& name);

    UserInfoPanelRMB* gems_ = nullptr;
};
