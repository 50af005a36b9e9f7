// Tuning constants by key from "globalConfig.xml": each row a "key" and a
// "value", a "value_<language>" taking precedence. Values are texts; their
// readers convert them (an absent key reads "", hence 0 or off).
#pragma once

#include <map>
#include <string>

#include "base/Singleton.h"

class CGlobalConfig {
public:
    // Created and filled from the file on the first call.
    static CGlobalConfig* Self();
    // Deletes the map; the next Self() reads the file again.
    static void reset();

    // The value text of the key; "" when absent.
    std::string getData(const std::string& key) const;
    void readXmlData();

private:
    friend class hollin::Singleton<CGlobalConfig>;
    CGlobalConfig() = default;
    std::map<std::string, std::string> values_;
};
