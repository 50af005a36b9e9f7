// The text table: every shown text is written in the code in Chinese and looked
// up here. In Chinese the source text is shown as it is; in any other language
// the row of "Language.xml" for it is shown when there is one. The reserved key
// "cLang" holds the language code, and choosing the language rebuilds the file
// search path with the language's data folder first.
//
// Texts that carry %d/%s/%f are filled with formatText (base/TextFormat.h),
// never used as printf formats.
#pragma once

#include <map>
#include <string>

#include "base/Singleton.h"
#include "base/TableRows.h"

class CLanguage {
public:
    // Created on first call; reads "Language.xml" with the search path in force.
    static CLanguage* Self();
    // Destroys the table; the next Self() reads it again and, finding no
    // language, chooses it and rebuilds the search path again.
    static void reset();
    // Destroys the table when "Language.xml" now finds another file than the
    // one it was last read from, or that file has changed (an update
    // installed one); a table read from the file as it is stays.
    static void resetIfFileChanged();

    // The text to show for a Chinese source text; "cLang" gives the code.
    std::string getData(const std::string& text);
    // The code under "cLang"; creates an empty entry when none was chosen yet.
    std::string getCurrentLanguage();

    // Chooses the language (setting "UserLanguage", else the system language),
    // turns the setting "ChatEnabled" to "No" and rebuilds the search path.
    void initLanguageEngine();
    // Rebuilds the search path for the current code and rereads "Language.xml".
    void reloadResources();
    // Reads "Language.xml" into the table, adding to and overwriting what is
    // there. The file the table was last read from, unchanged, is not read
    // again: its rows are in the table already (this is the case when the
    // language's search path finds the file the launch's did).
    void readXmlData();

private:
    friend class hollin::Singleton<CLanguage>;
    CLanguage() = default;
    std::map<std::string, std::string> texts_;
    tables::FileVersion read_;
};
