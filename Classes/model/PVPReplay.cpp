/*
 * Fills a Replay from the script in one pass: parseReplay cuts the text at '|' and hands each
 * record's fields to a Reader, which picks a handler by field 0. Later records lean on earlier
 * ones: the header settles which side is the own one, a round opens a turn for both sides, an
 * acting side selects whose turn is written to, and an attack gives the hits behind it a place.
 * Between records the Reader keeps the acting side, the last structural code and the number of
 * resyncs. The lookups on Replay then translate between sides and locations.
 */
#include "model/PVPReplay.h"

#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "engine/engine.h"

namespace pvp {

// Uses find rather than operator[], so asking for an absent side adds no entry to the map.
ReplayPlayer Replay::info(int side) const {
    auto found = players.find(side);
    return found == players.end() ? ReplayPlayer() : found->second;
}

std::pair<int, int> Replay::result(int side) const {
    auto found = results.find(side);
    return found == results.end() ? std::pair<int, int>(0, 0) : found->second;
}

// With ownSide 2, side 2 stands at -1 and side 1 at 1; playerAt is the inverse.
int Replay::locationOf(int side) const {
    if (ownSide == PlayerTypePVP_None || (side != PlayerTypePVP_First && side != PlayerTypePVP_Second))
        return kNoLocation;
    return side == ownSide ? kOwnLocation : kOtherLocation;
}

int Replay::playerAt(int location) const {
    if (ownSide == PlayerTypePVP_None) return PlayerTypePVP_None;
    if (location == kOwnLocation) return ownSide;
    if (location == kOtherLocation) return other(ownSide);
    return PlayerTypePVP_None;
}

int Replay::other(int side) {
    if (side == PlayerTypePVP_First) return PlayerTypePVP_Second;
    if (side == PlayerTypePVP_Second) return PlayerTypePVP_First;
    return PlayerTypePVP_None;
}

namespace {

using Fields = std::vector<std::string>;

// A short record reads as zeros instead of past its end, so a missing side field counts as a
// written 0, the first side.
int num(const Fields& f, size_t i) { return i < f.size() ? hollin::toInteger<int>(f[i]) : 0; }
// Returns a reference, hence the static empty string: a temporary would be gone before the caller
// reads it. Otherwise the reference points into the fields and lives as long as they do.
const std::string& text(const Fields& f, size_t i) {
    static const std::string none;
    return i < f.size() ? f[i] : none;
}

// The reading of one script: the replay being filled and where the next
// influence goes.
class Reader {
public:
    Reader(Replay& out, unsigned ownUserId) : r_(out), ownUserId_(ownUserId) {}

    // False when the record cannot be placed: the reading stops.
    bool record(const Fields& f) {
        const int code = num(f, 0);
        switch (code) {
            // The handler runs first, as the argument; its code is then noted if it succeeded.
            // Buff records (4, 5, 14, 15, 19) bypass structural(), so several buffs in a row
            // attach to the same attack or turn.
            case 0: return structural(code, header(f));
            case 1: return structural(code, hit(f));
            case 2: return structural(code, attack(f));
            case 3: return structural(code, round(f));
            case 4: return buffValue(f);
            case 5: return buffEnd(f);
            case 6: return structural(code, winner(f));
            case 7:
                // Both ranks before the fight come first, then both after: 7#10#20#9#21 gives the
                // first side (10, 9) and the second (20, 21).
                r_.results[PlayerTypePVP_First] = {num(f, 1), num(f, 3)};
                r_.results[PlayerTypePVP_Second] = {num(f, 2), num(f, 4)};
                return structural(code, true);
            case 8: return structural(code, actingSide(f));
            case 9: r_.time = num(f, 1); return true;
            case 11:
            case 12:
            case 13:
            case 16:
            case 17:
            case 18:
                // A note without a current turn is dropped and the reading goes on, unlike a buff
                // influence, which stops it.
                if (ReplayTurn* turn = currentTurn(acting_)) turn->buffNotes.push_back(join(f));
                return true;
            case 14: return resync(f);
            case 15:
            case 19: return buffTip(f, code == 15 ? 1 : 2);
            default: return true;  // 10, above 19 and unknown codes carry nothing the replay shows
        }
    }

private:
    bool structural(int code, bool placed) {
        if (placed) lastStructural_ = code;
        return placed;
    }

    // A side as the server writes it (0 or 1), as 1 or 2; 0 for anything else.
    static int side(int written) {
        if (written == 0) return PlayerTypePVP_First;
        if (written == 1) return PlayerTypePVP_Second;
        return PlayerTypePVP_None;
    }

    // The location of a written side, known only after the header.
    bool locationOfWritten(int written, int& location, const char* what) const {
        const int s = side(written);
        location = r_.locationOf(s);
        if (s == PlayerTypePVP_None || location == kNoLocation) {
            fail(std::string(what) + ": side " + std::to_string(written) + " is not a side of the header");
            return false;
        }
        return true;
    }

    // The pointer goes into a vector that the next round record grows, so use it at once and don't
    // keep it. Before any acting side is named, s is 0, which has no turns, and the result is
    // null.
    ReplayTurn* currentTurn(int s) {
        auto found = r_.turns.find(s);
        if (found == r_.turns.end() || found->second.empty()) return nullptr;
        return &found->second.back();
    }

    // A new round starts with an empty turn, so this is null until the acting side attacks in that
    // round.
    ReplayAttack* lastAttack() {
        ReplayTurn* turn = currentTurn(acting_);
        if (!turn || turn->attacks.empty()) return nullptr;
        return &turn->attacks.back();
    }

    // Logs and nothing more; the caller has to return false for the reading to stop.
    static void fail(const std::string& why) { engine::logLine("@@ PVP  : replay stops: " + why); }

    static std::string join(const Fields& f) {
        std::string out;
        for (size_t i = 0; i < f.size(); ++i) out += (i ? "#" : "") + f[i];
        return out;
    }

    bool header(const Fields& f) {
        ReplayPlayer first, second;
        first.name = text(f, 1);
        first.userId = num(f, 2);
        first.unitId = num(f, 3);
        first.hp = first.maxHp = num(f, 4);
        second.name = text(f, 5);
        second.userId = num(f, 6);
        second.unitId = num(f, 7);
        second.hp = second.maxHp = num(f, 8);
        // If the first player's id doesn't match, the second counts as the own side, so a header
        // leaves ownSide set in either case.
        r_.ownSide = static_cast<unsigned>(first.userId) == ownUserId_ ? PlayerTypePVP_First : PlayerTypePVP_Second;
        // These are references into first and second, so location and flag must be set before the
        // two are copied into the map.
        ReplayPlayer& own = r_.ownSide == PlayerTypePVP_First ? first : second;
        ReplayPlayer& other = r_.ownSide == PlayerTypePVP_First ? second : first;
        own.location = kOwnLocation;
        own.flag = kOwnFlag;
        other.location = kOtherLocation;
        other.flag = kOtherFlag;
        r_.players[PlayerTypePVP_First] = first;
        r_.players[PlayerTypePVP_Second] = second;
        return true;
    }

    bool hit(const Fields& f) {
        // Counts each hit record, even one of kind 3 that leaves no hit behind, so the stored
        // numbers can have gaps: kinds 1, 3, 1 on one target leave just hit 3.
        ++r_.hits;
        ReplayAttack* attack = lastAttack();
        if (!attack) {
            fail("a hit follows no attack of the acting side");
            return false;
        }
        // Field 2 is itself a list: "7,1,1,250" is kind 1 on written side 1 with amount 250, and
        // its first number is not read. A missing side becomes -1, not 0, so that it is refused
        // instead of passing for the first side.
        const std::vector<int> numbers = split_int(text(f, 2), ",");
        const int kind = numbers.size() > 1 ? numbers[1] : 0;
        const int written = numbers.size() > 2 ? numbers[2] : -1;
        const int amount = numbers.size() > 3 ? numbers[3] : 0;
        int target = kNoLocation;
        if (!locationOfWritten(written, target, "hit")) return false;
        // Tested before targets[target] below, which would otherwise create an empty entry for a
        // refused hit.
        if (kind != 1 && kind != 2 && kind != 3 && kind != 101) {
            fail("hit of unknown kind " + std::to_string(kind));
            return false;
        }
        ReplayDamage& damage = attack->targets[target];
        switch (kind) {
            case 1:
                damage.hits.push_back(ReplayHit{r_.hits, amount});
                // Field 3 below 1 marks the target dead; later hits of the attack leave the mark,
                // and kind 3 drops it with the entry.
                if (num(f, 3) < 1) damage.dead = true;
                break;
            case 2: damage.hits.push_back(ReplayHit{r_.hits, -amount}); break;
            // Drops all this attack has gathered for the target. `damage` dangles from here on, so
            // nothing may use it after the switch.
            case 3: attack->targets.erase(target); break;
            default:
                damage.hits.push_back(ReplayHit{r_.hits, -amount});
                damage.drain = true;
                break;
        }
        return true;
    }

    bool attack(const Fields& f) {
        ReplayTurn* turn = currentTurn(acting_);
        if (!turn) {
            fail("an attack comes before any round or acting side");
            return false;
        }
        ReplayAttack a;
        a.unitId = num(f, 1);
        const int serverKind = num(f, 2);
        a.attackKind = serverKind == 2 || serverKind == 3 ? ReplayAttack::kSpecial : ReplayAttack::kNormal;
        // Location and flag are copied now, so the header must have been read for them to name a
        // side.
        const ReplayPlayer actor = r_.info(acting_);
        a.location = actor.location;
        a.flag = actor.flag;
        a.cardValue = num(f, 3);
        a.skillId = num(f, 4);
        turn->attacks.push_back(std::move(a));
        return true;
    }

    // Reads "type_card$card", each card being troop, general, value and state:
    // "3_11,22,9,0$12,23,8,1" is type 3 with two cards, indexes 0 and 1. Without a '_' the whole
    // text is the type and the hand has no cards.
    static ReplayHand hand(const std::string& handText) {
        ReplayHand out;
        const size_t cut = handText.find('_');
        out.type = hollin::toInteger<int>(handText.substr(0, cut));
        if (cut == std::string::npos) return out;
        const std::string cards = handText.substr(cut + 1);
        if (cards.empty()) return out;
        int index = 0;
        for (const std::string& card : split(cards, "$")) {
            const std::vector<int> n = split_int(card, ",");
            auto at = [&n](size_t i) { return i < n.size() ? n[i] : 0; };
            out.cards.push_back(ReplayCard{at(0), at(1), at(2), at(3), index++});
        }
        return out;
    }

    bool round(const Fields& f) {
        // Checked before anything is appended: turns, hands and firstMovers grow together, and
        // roundCount() relies on one entry per round in each. The acting side is not reset here;
        // it carries over until the next code 8.
        const int first = side(num(f, 4));
        if (first == PlayerTypePVP_None) {
            fail("a round's first mover is " + text(f, 4));
            return false;
        }
        for (int s : {PlayerTypePVP_First, PlayerTypePVP_Second}) r_.turns[s].emplace_back();
        r_.hands[PlayerTypePVP_First].push_back(hand(text(f, 2)));
        r_.hands[PlayerTypePVP_Second].push_back(hand(text(f, 3)));
        r_.firstMovers.push_back(first);
        return true;
    }

    bool winner(const Fields& f) {
        const int s = side(num(f, 1));
        if (s == PlayerTypePVP_None) {
            fail("the winner is " + text(f, 1));
            return false;
        }
        r_.winner = s;
        // The end mark goes to the turn of the side acting last. Without a turn the winner is
        // still kept and the reading continues.
        if (ReplayTurn* turn = currentTurn(acting_)) {
            turn->end.push_back(ReplayInfluence{kInfluenceResult, "", kNoLocation});
        } else {
            engine::logLine("@@ PVP  : the winner is named before any turn");
        }
        return true;
    }

    bool actingSide(const Fields& f) {
        const int s = side(num(f, 1));
        if (s == PlayerTypePVP_None) {
            fail("the acting side is " + text(f, 1));
            return false;
        }
        acting_ = s;
        return true;
    }

    // Where a buff influence goes after the last structural record: an
    // attack's before (after 2) or after (after 1) list, or the acting side's
    // start-turn list (after 8); `afterAttackToo` lets code 5 go to the
    // after list behind a 2 as well.
    bool place(ReplayInfluence influence, bool removal, const char* what) {
        // After a 2, a buff value or tip goes to `before` but a buff end to `after`; after a 1,
        // all go to `after`. Behind a 0, 3, 6 or 7 there is no place and the reading stops.
        if (lastStructural_ == 2 || lastStructural_ == 1) {
            ReplayAttack* attack = lastAttack();
            if (!attack) {
                fail(std::string(what) + " follows no attack");
                return false;
            }
            const bool before = lastStructural_ == 2 && !removal;
            (before ? attack->before : attack->after).push_back(std::move(influence));
            return true;
        }
        if (lastStructural_ == 8) {
            ReplayTurn* turn = currentTurn(acting_);
            if (!turn) {
                fail(std::string(what) + " comes before any round");
                return false;
            }
            turn->start.push_back(std::move(influence));
            return true;
        }
        fail(std::string(what) + " follows no attack and no acting side");
        return false;
    }

    bool buffValue(const Fields& f) {
        int location = kNoLocation;
        if (!locationOfWritten(num(f, 1), location, "buff value")) return false;
        return place(ReplayInfluence{kInfluenceBuffAdd, text(f, 2) + ";" + text(f, 4), location}, false, "buff value");
    }

    bool buffEnd(const Fields& f) {
        int location = kNoLocation;
        if (!locationOfWritten(num(f, 1), location, "buff end")) return false;
        return place(ReplayInfluence{kInfluenceBuffEnd, text(f, 2), location}, true, "buff end");
    }

    bool buffTip(const Fields& f, int kind) {
        int location = kNoLocation;
        // Here the buff is field 1 and the side field 2, the reverse of codes 4 and 5.
        if (!locationOfWritten(num(f, 2), location, "buff tip")) return false;
        return place(ReplayInfluence{kInfluenceBuffTip, text(f, 1) + ";" + std::to_string(kind), location}, false,
                     "buff tip");
    }

    bool resync(const Fields& f) {
        // Resyncs carry no round number, so they are matched by count: the third one (n = 2) needs
        // at least three rounds.
        const int n = resyncs_++;
        if (n >= r_.roundCount()) {
            fail("HP resync " + std::to_string(n + 1) + " comes after round " + std::to_string(r_.roundCount()));
            return false;
        }
        if (r_.ownSide == PlayerTypePVP_None) {
            fail("HP resync before the header");
            return false;
        }
        // The HP values close the round, so they go to the side that moves second. currentTurn
        // gives its latest turn, which is round n's as long as each resync comes before the next
        // round record.
        const int second = Replay::other(r_.firstMovers[static_cast<size_t>(n)]);
        ReplayTurn* turn = currentTurn(second);
        if (!turn) {
            fail("HP resync without a turn");
            return false;
        }
        // The second side's HP, field 2, is queued ahead of the first side's, field 1.
        turn->end.push_back(
            ReplayInfluence{kInfluenceHP, std::to_string(num(f, 2)), r_.locationOf(PlayerTypePVP_Second)});
        turn->end.push_back(
            ReplayInfluence{kInfluenceHP, std::to_string(num(f, 1)), r_.locationOf(PlayerTypePVP_First)});
        return true;
    }

    Replay& r_;
    unsigned ownUserId_;
    int acting_ = PlayerTypePVP_None;
    // Code of the last structural record placed, -1 before the first; place() chooses its list by
    // it.
    int lastStructural_ = -1;
    int resyncs_ = 0;
};

}  // namespace

Replay parseReplay(const std::string& script, unsigned ownUserId) {
    Replay out;
    Reader reader(out, ownUserId);
    bool whole = true;
    // The callback can't end the loop, so after a failure `whole` makes it skip the remaining
    // records. Empty records are skipped too, so a trailing '|' does no harm. An empty script
    // comes out complete, with no players.
    forEachField(script, "|", [&](std::string_view record) {
        if (!whole || record.empty()) return;
        if (!reader.record(split(std::string(record), "#"))) whole = false;
    });
    out.complete = whole;
    return out;
}

}  // namespace pvp
