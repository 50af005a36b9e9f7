// The legion editor: the player picks which of the three legions is active
// and which general stands in each of its five positions. It edits the legion
// model's working copy of the focused legion, shows the legion's totals, saves
// the five generals ("User/EditBattleArray") and switches the active legion
// ("User/ChangeBattleArray"). A position opens the general selector; a
// general's card opens his detail window. A general brings his three
// following troops with him.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/GameListener.h"
#include "engine/engine.h"
#include "generals/LegionGeneralCell.h"
#include "model/CFormationConfig.h"

// The editor's table of the five positions.
class CLayerLegionListSelect : public LegionCardTable {
public:
    static constexpr float kWidth = 870.f;

    // Cells take touches at `priority` - 200, the forwarding at `priority` - 1.
    static CLayerLegionListSelect* create(int priority);
    const char* getDescriptionClass() const override { return "CLayerLegionListSelect"; }

    void onEnter() override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;

    // A position's cell was tapped: the general selector for that position.
    void positionTapped(engine::Ref* index);

    const std::vector<posInfo>& getPositions() const { return positions_; }

private:
    bool initWith(int priority);

    int priority_ = 0;
    std::vector<posInfo> positions_;
};

class CLayerLegion : public engine::Layer, public GameListener {
public:
    static constexpr int kLegions = 3;
    static constexpr float kTabY[kLegions] = {198.f, 362.5f, 527.f};
    // The question before a switch takes touches here.
    static constexpr int kSwitchQuestionPriority = -2146483645;

    // Window factory; the argument is ignored.
    static CLayerLegion* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerLegion"; }

    void handleMessage(int id, std::string payload) override;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // A tab: switches to that legion (asks first when the legion changed).
    void switchLegion(int index);
    // The back button.
    void exit();
    void save();
    void unSave();
    bool isChange() const;

    int getFocusIndex() const { return focus_; }
    int getRequestedIndex() const { return requested_; }
    bool isReady() const { return ready_; }
    bool isExitRequested() const { return exitRequested_; }
    engine::LabelBMFont* getPowerLabel() const { return power_; }
    engine::LabelBMFont* getTroopsLabel() const { return troops_; }
    engine::LabelBMFont* getDefenceLabel() const { return defence_; }
    CLayerLegionListSelect* getPositionsTable() const { return table_; }

private:
    bool initWith(int priority);
    void LegionNumShowChange();
    void pageOpenAnimation();
    void initWithArmy();
    void infoChange();
    void LegionChange();
    void placeGeneral(const std::string& payload);
    void saved();
    void saveRefused();
    void saveBeforeExit();
    void close();
    // The question of a changed legion: OK saves, Cancel discards and then runs `afterDiscard`.
    void askToSave(int priority, std::function<void()> afterDiscard);

    int priority_ = 0;
    int focus_ = 0;
    int requested_ = 0;
    bool ready_ = true;
    bool exitRequested_ = false;
    engine::Node* container_ = nullptr;
    engine::Node* panel_ = nullptr;
    engine::LabelBMFont* power_ = nullptr;
    engine::LabelBMFont* troops_ = nullptr;
    engine::LabelBMFont* defence_ = nullptr;
    engine::Sprite* arrow_ = nullptr;
    engine::Sprite* highlight_ = nullptr;
    engine::Sprite* caption_ = nullptr;
    CLayerLegionListSelect* table_ = nullptr;
};
