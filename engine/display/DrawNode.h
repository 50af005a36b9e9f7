// A drawing node: records dots, segments and polygons with their colours.
// Nothing is drawn; the shapes are kept for inspection until clear().
#pragma once

#include <vector>

#include "engine/nodes/Node.h"
#include "engine/nodes/Protocols.h"

namespace engine {

struct DrawShape {
    enum class Kind { Dot, Segment, Polygon };
    Kind kind = Kind::Dot;
    std::vector<Vec2> points;  // dot: centre; segment: ends; polygon: vertices
    float radius = 0.f;        // dot and segment radius, polygon border width
    Color4F fill;
    Color4F border;  // polygons only
};

class DrawNode : public Node, public BlendProtocol {
public:
    static DrawNode* create();
    const char* getDescriptionClass() const override { return "DrawNode"; }
    // The number of shapes.
    std::string getDescriptionDetail() const override;

    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // Polygons need at least 3 vertices; fewer (or a null list) is logged and skipped.
    void drawPolygon(const Vec2* vertices, unsigned count, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor);
    void clear() { shapes_.clear(); }
    const std::vector<DrawShape>& getShapes() const { return shapes_; }

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

private:
    std::vector<DrawShape> shapes_;
    BlendFunc blend_{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
};

}  // namespace engine
