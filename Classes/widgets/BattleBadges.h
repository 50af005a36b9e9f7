// The stage lists' small badges of an icon and a yellow number (the energy a
// stage costs, the elite runs left today) and the settings page's two-state
// button whose state flips on each tap.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class BattleEnergyNode : public engine::Node {
public:
    static BattleEnergyNode* create();
    bool init() override;
    const char* getDescriptionClass() const override { return "BattleEnergyNode"; }

    virtual void initWithUI() {}
    // n in decimal; a negative n shows 0.
    virtual void setNumber(int n);

    engine::LabelTTF* getNumberLabel() const { return number_; }
    engine::Sprite* getBackground() const { return background_; }
    engine::Sprite* getIcon() const { return icon_; }

protected:
    engine::LabelTTF* number_ = nullptr;
    engine::Sprite* background_ = nullptr;
    engine::Sprite* icon_ = nullptr;
};

// The large energy badge: a background picture with the icon and the number on it.
class BattleEnergyNodeBig : public BattleEnergyNode {
public:
    static BattleEnergyNodeBig* create();
    const char* getDescriptionClass() const override { return "BattleEnergyNodeBig"; }
    void initWithUI() override;
};

class BattleRunCountNode : public engine::Node {
public:
    static BattleRunCountNode* create();
    bool init() override;
    const char* getDescriptionClass() const override { return "BattleRunCountNode"; }

    virtual void initWithUI() {}
    // "remaining/total".
    virtual void setNumber(int remaining, int total);

    engine::LabelTTF* getNumberLabel() const { return number_; }
    engine::Sprite* getBackground() const { return background_; }
    engine::Sprite* getIcon() const { return icon_; }

private:
    engine::LabelTTF* number_ = nullptr;
    engine::Sprite* background_ = nullptr;
    engine::Sprite* icon_ = nullptr;
};

class RadioButtonNode : public CommonUtils::ButtonNode {
public:
    // Horizontal travel (view points) after which a touch no longer taps.
    static constexpr float kSlideLimit = 15.f;

    // Pictures by frame name; caption may be null.
    static RadioButtonNode* create(const char* normal, const char* pressed, const char* selectedMark,
                                   const char* caption, std::function<void(bool)> onChange);
    const char* getDescriptionClass() const override { return "RadioButtonNode"; }

    // Sets the state and the mark; no callback runs.
    void setSelect(bool selected);
    bool getSelect() const { return selected_; }

    engine::Sprite* getMarkSprite() const { return mark_; }
    engine::Sprite* getNormalSprite() const { return normal_; }
    engine::Sprite* getPressedSprite() const { return pressed_; }

private:
    bool initWith(const char* normal, const char* pressed, const char* selectedMark, const char* caption,
                  std::function<void(bool)> onChange);
    void showPressed(bool pressed);

    bool selected_ = false;
    bool moved_ = false;
    engine::Sprite* mark_ = nullptr;
    engine::Sprite* normal_ = nullptr;
    engine::Sprite* pressed_ = nullptr;
};
