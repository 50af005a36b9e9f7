/*
 * Serves the two account requests by checking first and changing state last, so a refused rename
 * costs no gems and a refused code sends no mail.
 */
#include "core/AccountRoutes.h"

#include "core/PlayerState.h"
#include "core/SocialRoutes.h"

namespace devserver {

namespace {

// A name is written into records, rankings and replies that use these as
// separators, and into the rename answer itself.
constexpr const char* kNameSeparators = "%&',;=?$\"#|^_(";

}  // namespace

RouteReply renamePlayer(const ReceivedRequest& req, GameState&, Account& a) {
    const std::string name = param(req, "name");
    if (name.empty()) return refuse(1);
    if (name.find_first_of(kNameSeparators) != std::string::npos) return refuse(2);
    Profile& p = a.profile;
    // The flag set below makes the first rename free and later ones paid: with 250 gems a second
    // rename leaves 150.
    if (p["nameSet"] == "1") {
        if (profileInt(p, "gems") < kRenameGems) return refuse(3);
        setProfileInt(p, "gems", profileInt(p, "gems") - kRenameGems);
    }
    p["name"] = name;
    p["nameSet"] = "1";
    return ok(name + "#" + std::to_string(profileInt(p, "gems")));
}

RouteReply redeemGiftCode(const ReceivedRequest& req, GameState& state, Account& a) {
    auto it = state.giftCodes.find(param(req, "key"));
    if (it == state.giftCodes.end()) return refuse(1);
    GiftCode& gift = it->second;
    // Checks and marks in one step: insert yields false when the user is already recorded, so the
    // same code sends a player one mail.
    if (!gift.redeemedBy.insert(a.userId).second) return refuse(2);
    MailRecord mail;
    mail.name = "礼包";
    mail.text = "兑换码礼包";
    mail.items = gift.items;
    deliverMail(state, a.userId, mail);
    return ok();
}

}  // namespace devserver
