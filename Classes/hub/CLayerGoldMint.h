// The gold mint: gems into copper. Shows the next use's price and yield,
// today's uses left of the VIP level's limit, a single use ("mint"), up to
// ten uses in a row ("mintTen"), a floating pair of texts per outcome and a
// scrolling list of the outcomes; "close" closes it. The touch lock is held
// from a request until its last outcome row is shown. Modal.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "hub/HubWindowLayer.h"

// The outcome list below the offer: rows appear one after another, 0.28 s
// apart; the touch lock is released after the last.
class MintResultWindow : public engine::Layer {
public:
    static constexpr float kRowInterval = 0.28f;
    static MintResultWindow* create();
    const char* getDescriptionClass() const override { return "MintResultWindow"; }
    bool init() override;
    void setTouchPriority(int priority) override;

    void addContentList(const std::string& outcomes);
    void showItemList();
    void moveUp();
    void moveDown();
    void close();

    engine::ScrollView* getList() const { return list_; }
    size_t getRowsShown() const { return shownCount_; }
    engine::Node* getFrame() const { return frame_; }

private:
    int priority_ = 0;
    engine::Node* root_ = nullptr;
    engine::Node* frame_ = nullptr;
    engine::ScrollView* list_ = nullptr;
    std::vector<std::string> rows_;
    std::vector<std::string> all_;
    size_t shownCount_ = 0;
    float listOffset_ = 0.f;
    float listHeight_ = 0.f;
};

class CLayerGoldMint : public HubWindowLayer {
public:
    static CLayerGoldMint* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerGoldMint"; }

    bool init(engine::Ref* argument, int priority);
    using engine::Layer::init;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    void updateDataAndUI();
    void showChangePart();
    void canNotChangePart();
    void mintAction();
    void mint10Action();
    void mintCallBack();
    void turnGoldToCashSuccess(engine::Ref* object);
    void turnGoldToCashError(engine::Ref* object);
    void rechargeSuccess(engine::Ref* object);
    void showCharacterAction();
    void openVipPage();
    void close();

    int getUsesToday() const { return usesToday_; }
    int getDailyLimit() const { return dailyLimit_; }
    int getNextPrice() const { return nextPrice_; }
    int getBatch() const { return batch_; }
    engine::LabelBMFont* getBatchLabel() const { return batchLabel_; }
    engine::LabelTTF* getRemainingLabel() const { return remaining_; }
    engine::Node* getOfferPanel() const { return offer_; }
    MintResultWindow* getResultWindow() const { return results_; }

private:
    void updateBatch();
    void question(const std::string& text, const std::string& title, engine::CallFunc* confirm);

    int priority_ = 0;
    engine::Node* panel_ = nullptr;
    engine::Node* offer_ = nullptr;
    MintResultWindow* results_ = nullptr;
    engine::LabelTTF* remaining_ = nullptr;
    engine::LabelTTF* limit_ = nullptr;
    engine::LabelBMFont* batchLabel_ = nullptr;
    int usesToday_ = 0;
    int vipLevel_ = 0;
    int dailyLimit_ = 0;
    int nextPrice_ = 0;
    int batch_ = 0;
    std::vector<std::string> outcomes_;
    size_t floating_ = 0;
};
