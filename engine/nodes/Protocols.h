// Small interfaces shared by node classes of different families.
#pragma once

#include <string>

#include "engine/base/Types.h"

namespace engine {

// A node that shows a text: TTF and bitmap-font labels, and anything a
// control uses as its title.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

// A node that draws with a blend function.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blend) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

}  // namespace engine
