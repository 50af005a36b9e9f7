// The builder loaders of the engine's node families: display nodes, labels
// and widgets. NodeLoaderLibrary::registerDefaultLoaders() calls each
// registration; FORMAT.md lists the classes and their properties.
#pragma once

namespace engine {

class BuilderProperty;
class NodeLoaderLibrary;
class SpriteFrame;

// "Sprite", "Scale9Sprite", "ProgressTimer", "ClippingNode", "DrawNode".
void registerDisplayLoaders(NodeLoaderLibrary& library);
// "LabelTTF", "LabelBMFont".
void registerLabelLoaders(NodeLoaderLibrary& library);
// "MenuItem", "MenuItemSprite", "MenuItemImage", "Menu", "ControlButton",
// "EditBox", "ScrollView".
void registerWidgetLoaders(NodeLoaderLibrary& library);

// The sprite frame a property names, through the sprite-frame cache: a name
// the cache lacks gives its blank frame (and the cache's log line). None,
// logged, when the value is not a name.
SpriteFrame* builderSpriteFrame(const BuilderProperty& property);

}  // namespace engine
