/*
 * Turns each drawing call into a shape record appended to one list, so the list keeps the order of
 * the calls. The records own their points, and a caller's vertex array is needed only during the
 * call.
 */
#include "engine/display/DrawNode.h"

#include "engine/base/Log.h"

namespace engine {

DrawNode* DrawNode::create() { return make<DrawNode>(&DrawNode::init); }

std::string DrawNode::getDescriptionDetail() const { return std::to_string(shapes_.size()) + " shapes"; }

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
    DrawShape s;
    s.kind = DrawShape::Kind::Dot;
    s.points = {centre};
    s.radius = radius;
    s.fill = color;
    shapes_.push_back(std::move(s));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    DrawShape s;
    s.kind = DrawShape::Kind::Segment;
    s.points = {from, to};
    s.radius = radius;
    s.fill = color;
    shapes_.push_back(std::move(s));
}

void DrawNode::drawPolygon(const Vec2* vertices, unsigned count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
    // A null list is logged as 0 vertices whatever count came with it, and no record is added.
    if (!vertices || count < 3) {
        log("DrawNode: polygon with %u vertices skipped", vertices ? count : 0u);
        return;
    }
    DrawShape s;
    s.kind = DrawShape::Kind::Polygon;
    s.points.assign(vertices, vertices + count);
    // The radius field carries the border width here, so readers of a shape must look at its kind
    // first.
    s.radius = borderWidth;
    s.fill = fill;
    s.border = borderColor;
    shapes_.push_back(std::move(s));
}

}  // namespace engine
