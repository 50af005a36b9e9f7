// The include check of Classes: every file includes only its own layer and the
// layers below it (Classes/layers.txt names the layers and their folders,
// lowest first). The few places where a lower layer acts on a higher one are
// seams the app installs at start-up; layers.txt lists them by name, and the
// check holds the list to the code.
#pragma once

#include <string>
#include <vector>

namespace layercheck {

struct Layer {
    std::string name;
    std::vector<std::string> folders;  // below Classes
};

// An allowed call against the direction: a seam of the lower layer, named as
// in its declaration, that the higher layer fills.
struct Link {
    std::string seam;
    std::string from, to;  // layer names
};

struct LayerMap {
    std::vector<Layer> layers;  // lowest first
    std::vector<Link> links;
};

// Reads a layers file; what it cannot read is added to `problems`.
LayerMap readMap(const std::string& path, std::vector<std::string>& problems);

// The one file that fills the link seams, below Classes.
inline constexpr const char* kInstaller = "app/Links.cpp";

// Checks the tree below `root` (the repository: Classes/, engine/, host/)
// against the map of `root`/Classes/layers.txt. One line per problem, none
// when the tree keeps to its layers:
// - an include of a higher layer ("Classes/model/A.cpp:3: models includes shell/B.h of shell");
// - a folder of Classes in no layer, or a listed folder that does not exist;
// - a listed link whose seam no file of its lower layer declares, whose
//   declaration the check cannot follow to its accessor, or whose layers do
//   not point upwards;
// - a seam installed anywhere but in kInstaller, and a link seam filled by
//   assignment (the operator tests use) anywhere in Classes;
// - engine/ or host/ including game code.
// Comments do not count: a comment may show how a seam is filled.
std::vector<std::string> checkTree(const std::string& root);

}  // namespace layercheck
