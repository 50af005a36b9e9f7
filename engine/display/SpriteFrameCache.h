// The sprite-frame cache: named frames loaded from frame lists.
//
// A frame list is a property-list XML file:
//   <plist><dict>
//     <key>frames</key><dict>
//       <key>name.png</key><dict>
//         <key>frame</key><string>{{x,y},{w,h}}</string>      (or "textureRect")
//         <key>rotated</key><true/>                          (or "textureRotated")
//         <key>offset</key><string>{x,y}</string>            (or "spriteOffset")
//         <key>sourceSize</key><string>{w,h}</string>        (or "spriteSourceSize")
//       </dict> ...
//     </dict>
//     <key>metadata</key><dict><key>textureFileName</key><string>pic.png</string></dict>
//   </dict></plist>
// The texture is "realTextureFileName" or "textureFileName" of the metadata,
// taken relative to the list's folder; without either it is the list's name
// with ".png" in place of its extension. Lists are found through the
// FileUtils search paths. A frame whose name is already cached keeps the
// frame loaded first. Broken entries are logged and skipped.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/display/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static constexpr int kBlankFrameSize = 2;

    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads every frame of the list; false (and a log line) when the file
    // cannot be read or is not a frame list. Loading a list twice does nothing.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture given instead of the one the list names.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // Adds one frame under a name; an existing name keeps its frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    bool isLoaded(const std::string& plist) const { return loadedFiles_.count(plist) != 0; }

    // The named frame, or null when there is none.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    // The named frame; when there is none, a blank kBlankFrameSize square frame
    // carrying the requested name, and one log line naming the frame.
    SpriteFrame* spriteFrameByNameOrBlank(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    // Removes the frames loaded from that list (the name as it was loaded).
    void removeSpriteFramesFromFile(const std::string& plist);
    // Removes every frame except those loaded from lists whose file name
    // contains `text` (frames added in code are removed too).
    void removeSpriteFramesExceptFilesContaining(const std::string& text);
    // Removes frames nobody but the cache holds.
    void removeUnusedSpriteFrames();

    size_t frameCount() const { return frames_.size(); }
    std::vector<std::string> frameNames() const;
    const std::set<std::string>& loadedFiles() const { return loadedFiles_; }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    bool loadList(const std::string& plist, const std::string* textureFile);
    std::map<std::string, SpriteFrame*> frames_;  // retained
    std::set<std::string> loadedFiles_;
};

}  // namespace engine
