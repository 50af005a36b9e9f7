/*
 * Keeps a pointer to the current application object and maps language codes to LanguageType.
 */
#include "engine/base/Application.h"

#include "engine/base/Log.h"
#include "engine/base/Platform.h"

namespace engine {

namespace {
Application* g_app = nullptr;
}

Application::Application() {
    if (g_app) logBug("a second application replaces the first");
    g_app = this;
}

Application::~Application() {
    // Only the registered object clears the pointer: when a second one has replaced the first,
    // destroying the first leaves the second reachable.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

LanguageType Application::getCurrentLanguage() const { return languageFromCode(platform::systemLanguage()); }

LanguageType Application::languageFromCode(const std::string& code) {
    // Only the first two characters count, and case matters: "zh-Hans" becomes "zh", while "EN" or
    // an empty code ends as Other.
    std::string c = code.substr(0, 2);
    if (c == "en") return LanguageType::English;
    if (c == "zh") return LanguageType::Chinese;
    if (c == "fr") return LanguageType::French;
    if (c == "it") return LanguageType::Italian;
    if (c == "de") return LanguageType::German;
    if (c == "es") return LanguageType::Spanish;
    if (c == "ru") return LanguageType::Russian;
    if (c == "ko") return LanguageType::Korean;
    if (c == "ja") return LanguageType::Japanese;
    return LanguageType::Other;
}

}  // namespace engine
