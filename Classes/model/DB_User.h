// The player profile. For now it only carries the server clock; the rest of
// the profile is added on top of this without changing these signatures.
#pragma once

class DB_User {
public:
    // The profile singleton, created on first use.
    static DB_User* GetData();
    // Deletes the profile; the next GetData creates a fresh one.
    static void reset();

    // The current server time in seconds since the epoch (UTC): the server's
    // clock at login advanced by the device clock since then. Calendar fields
    // of it are always taken in the server's zone, UTC+8.
    long getTime() const;

    // Device seconds minus server seconds, measured at login.
    long getTimeDifference() const { return timeDifference_; }
    void setTimeDifference(long difference) { timeDifference_ = difference; }
    // Takes the server's clock (the login record's "now") and learns the
    // difference to the device clock from it.
    void setServerTime(long serverNow);

private:
    DB_User() = default;
    DB_User(const DB_User&) = delete;
    DB_User& operator=(const DB_User&) = delete;

    long timeDifference_ = 0;
};
