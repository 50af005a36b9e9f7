// The tutorial manager. For now it keeps which guides are pending and records
// the triggers screens report; the steps and their layers come later on top
// of these operations.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/Singleton.h"

class NewGameGuideManager {
public:
    // The manager, created empty on first use.
    static NewGameGuideManager* Self();
    // Removes the shown step layer and deletes the manager (full reset).
    static void resetGuide();

    // Reads the guides (after login, and whenever the main scene has entered).
    void initGuide();
    // Reports a trigger; the running guide id when the trigger was used, else 0.
    int fireTrigger(const std::string& name);
    // True while a step layer is on screen.
    bool isShowingGuide() const { return showing_; }
    // True when the guide is not pending (finished, or never loaded).
    bool chackGuide(int guideId) const { return pending_.count(guideId) == 0; }
    // Records a guide as finished.
    void saveGuide(int guideId);
    // Reloads the steps of one guide.
    void loadGuide(int guideId);

    void setPendingGuides(std::set<int> ids) { pending_ = std::move(ids); }
    const std::vector<std::string>& getTriggers() const { return triggers_; }

private:
    friend class hollin::Singleton<NewGameGuideManager>;
    NewGameGuideManager() = default;
    std::set<int> pending_;
    std::vector<std::string> triggers_;
    bool showing_ = false;
};
