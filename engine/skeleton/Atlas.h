// The texture atlas of a skeleton: the pages (pictures) and the named regions
// cut from them. Nothing is drawn, so pages are only names and properties;
// regions give the rectangles that attachments are sized from.
//
// Accepted text format (one item per line; leading blank lines ignored):
//
//   common.png              page name: a line starting a page block
//   size: 256, 128          page properties: "key: value" lines at column 0,
//   format: RGBA8888          before the first region of the page
//   filter: Linear, Linear  (min, mag)
//   repeat: none            none | x | y | xy
//   body                    region name: a line at column 0 without ':'
//     rotate: false         region properties: indented "key: value" lines
//     xy: 2, 2              position in the page
//     size: 60, 80          size in the page
//     orig: 60, 80          untrimmed size (defaults to size)
//     offset: 0, 0          trim offset (defaults to 0, 0)
//     index: -1             frame index of numbered regions (defaults to -1)
//
// A blank line closes the page; the next non-blank line names a new page.
// Unknown keys are ignored. Malformed lines (a value that does not parse, a
// region property before any region, a page property after the regions
// began) are logged with their line number and skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

struct AtlasPage {
    std::string name;
    int width = 0, height = 0;
    std::string format;
    std::string minFilter, magFilter;
    bool repeatX = false, repeatY = false;
};

struct AtlasRegion {
    std::string name;
    int page = 0;  // index into the atlas's pages
    bool rotate = false;
    int x = 0, y = 0, width = 0, height = 0;
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0;
    int index = -1;
};

class Atlas : public Ref {
public:
    // Reads the file through the search paths; null (and a log line) when it
    // cannot be read. `loadMode` is the caller's texture loading mode, kept
    // for inspection (no texture is loaded).
    static Atlas* createFromFile(const std::string& file, int loadMode = 0);
    // Parses atlas text; `sourceName` names it in log lines.
    static Atlas* createFromString(const std::string& text, const std::string& sourceName, int loadMode = 0);

    const std::string& getFileName() const { return fileName_; }
    int getLoadMode() const { return loadMode_; }
    const std::vector<AtlasPage>& getPages() const { return pages_; }
    const std::vector<AtlasRegion>& getRegions() const { return regions_; }
    // The first region of that name; with index >= 0, the one with that index.
    const AtlasRegion* findRegion(const std::string& name, int index = -1) const;

private:
    void parse(const std::string& text);

    std::string fileName_;
    int loadMode_ = 0;
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
};

}  // namespace engine
