/*
 * Turns scenario JSON into the server's starting state. The file loader reads the text, hands it
 * to the parser and then builds the update packages the parser found named. Both stages work on a
 * copy of the caller's state and move it back as their last step, so a failure at either one
 * changes nothing. Values overlay what the state already holds: maps gain or replace entries, and
 * lists grow at the end.
 */
#include "core/GameState.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/UpdatePackages.h"

namespace devserver {

namespace {
// Flattens a JSON scalar to the text a profile stores: 7 gives "7", true gives "1". Doubles go
// through a default stream with six significant digits, so 1234567.5 becomes "1.23457e+06". Null,
// arrays and objects give an empty string.
std::string text(const rapidjson::Value& v) {
    if (v.IsString()) return v.GetString();
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsUint64()) return std::to_string(v.GetUint64());
    if (v.IsDouble()) {
        std::ostringstream ss;
        ss << v.GetDouble();
        return ss.str();
    }
    if (v.IsBool()) return v.GetBool() ? "1" : "0";
    return "";
}
}  // namespace

bool parseScenario(const std::string& json, GameState& out, std::string* error) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        if (error) *error = "scenario is not a JSON object";
        return false;
    }
    GameState s = out;
    // The shared push records and profile must be read before the accounts, because each account
    // below copies them as its starting values.
    if (doc.HasMember("push") && doc["push"].IsArray())
        for (const auto& p : doc["push"].GetArray()) s.startingPush.push_back(text(p));
    if (doc.HasMember("profile") && doc["profile"].IsObject())
        for (const auto& m : doc["profile"].GetObject()) s.profile[m.name.GetString()] = text(m.value);
    if (doc.HasMember("accounts") && doc["accounts"].IsArray()) {
        for (const auto& a : doc["accounts"].GetArray()) {
            if (!a.IsObject() || !a.HasMember("userid")) continue;
            Account acc;
            acc.userId = text(a["userid"]);
            acc.password = a.HasMember("pwd") ? text(a["pwd"]) : "";
            acc.profile = s.profile;
            if (a.HasMember("profile") && a["profile"].IsObject())
                for (const auto& m : a["profile"].GetObject()) acc.profile[m.name.GetString()] = text(m.value);
            acc.push = s.startingPush;
            if (a.HasMember("push") && a["push"].IsArray())
                for (const auto& p : a["push"].GetArray()) acc.push.push_back(text(p));
            // A user id listed twice, or already present in the state, ends up with the last
            // account read, replaced as a whole and not merged.
            s.accounts[acc.userId] = acc;
        }
    }
    if (doc.HasMember("nextUserId") && doc["nextUserId"].IsInt64()) s.nextUserId = doc["nextUserId"].GetInt64();
    if (doc.HasMember("now") && doc["now"].IsInt64()) s.fixedNow = doc["now"].GetInt64();
    // A member of the wrong type or range is skipped and the earlier value stays: a seed of -1 or
    // 4294967296 fails IsUint and leaves battleSeed as it was.
    if (doc.HasMember("battleSeed") && doc["battleSeed"].IsUint()) s.battleSeed = doc["battleSeed"].GetUint();
    if (doc.HasMember("challengeSeed") && doc["challengeSeed"].IsUint())
        s.challengeSeed = doc["challengeSeed"].GetUint();
    if (doc.HasMember("arenaBots") && doc["arenaBots"].IsInt())
        s.arenaBotCount = std::clamp(doc["arenaBots"].GetInt(), 0, 100);
    if (doc.HasMember("sweepSeed") && doc["sweepSeed"].IsUint()) s.sweepSeed = doc["sweepSeed"].GetUint();
    if (doc.HasMember("replies") && doc["replies"].IsObject())
        for (const auto& m : doc["replies"].GetObject()) s.cannedReplies[m.name.GetString()] = text(m.value);
    if (doc.HasMember("invitations") && doc["invitations"].IsArray())
        for (const auto& id : doc["invitations"].GetArray()) s.startingInvitations.push_back(text(id));
    // Sets just the items, so a code already in the state keeps its list of redeemers.
    if (doc.HasMember("giftCodes") && doc["giftCodes"].IsObject())
        for (const auto& m : doc["giftCodes"].GetObject()) s.giftCodes[m.name.GetString()].items = text(m.value);
    if (doc.HasMember("update") && doc["update"].IsObject()) {
        const auto& u = doc["update"];
        if (u.HasMember("dataVersion") && u["dataVersion"].IsInt64())
            s.update.dataVersion = u["dataVersion"].GetInt64();
        if (u.HasMember("imageVersion") && u["imageVersion"].IsInt64())
            s.update.imageVersion = u["imageVersion"].GetInt64();
        if (u.HasMember("size") && u["size"].IsInt64()) s.update.size = u["size"].GetInt64();
        if (u.HasMember("packages") && u["packages"].IsString()) s.update.packageFolder = u["packages"].GetString();
    }
    out = std::move(s);
    return true;
}

bool loadScenario(const std::string& file, GameState& out, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // A second working copy is needed because parsing can succeed and the package build still
    // fail; `out` must then keep its old contents.
    GameState s = out;
    if (!parseScenario(ss.str(), s, error)) return false;
    if (!s.update.packageFolder.empty()) {
        std::filesystem::path folder(s.update.packageFolder);
        // "scenarios/a.json" naming "pkg" resolves to "scenarios/pkg", whatever the working
        // directory is. The name stored in the state stays as written.
        if (folder.is_relative()) folder = std::filesystem::path(file).parent_path() / folder;
        if (!loadUpdatePackages(folder.string(), s.update, error)) return false;
    }
    out = std::move(s);
    return true;
}

}  // namespace devserver
