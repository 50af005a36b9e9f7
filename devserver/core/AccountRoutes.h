// Routes of the player's account: renaming and gift codes.
//
//   "user/SetName" {"name"}   renames the player: 1#<name>#<gems>. The first
//                             rename is free, each later one costs 100 gems.
//                             Refusals 1 empty name, 2 a separator character
//                             (% & ' , ; = ? $ " # | ^ _ ( ), 3 too few gems.
//   "User/addgift" {"key"}    redeems the gift code "key" of the scenario's
//                             "giftCodes": its items arrive as a system mail
//                             (claimed with "User/get_mail_item"): 1#.
//                             Refusals 1 no such code, 2 already redeemed by
//                             this player.
#pragma once

#include "core/DevServer.h"

namespace devserver {

constexpr int64_t kRenameGems = 100;

RouteReply renamePlayer(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply redeemGiftCode(const ReceivedRequest& req, GameState& state, Account& account);

}  // namespace devserver
