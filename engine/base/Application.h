// The application: the game's delegate that the host calls at launch and when
// the app moves to the background or foreground. One instance at a time.
#pragma once

#include <string>

namespace engine {

enum class LanguageType { English, Chinese, French, Italian, German, Spanish, Russian, Korean, Japanese, Other };

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // From the platform's language setting (see platform::systemLanguage).
    LanguageType getCurrentLanguage() const;
    static LanguageType languageFromCode(const std::string& code);
};

}  // namespace engine
