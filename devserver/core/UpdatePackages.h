// The resource update the local server offers: the version check's answer
// and the zip packages it serves, built from a folder of package contents.
//
// Folder layout (under the scenario's "update.packages"):
//   xml/                the data package, served as download/xml.zip
//   android/<n>/        image package n (1, 2, ...), served as download/android/<n>.zip
// Each package holds the folder's files under their paths relative to it,
// deflated, with an entry for every sub-folder.
#pragma once

#include <string>

#include "core/DevServer.h"
#include "core/GameState.h"

namespace devserver {

// Zips the folder's tree into `zipBytes` (entries in name order, files
// deflated). False with the reason in `error` when it cannot be read.
bool zipFolder(const std::string& folder, std::string& zipBytes, std::string* error = nullptr);

// Builds every package under `folder` into `offer.packages`. When the offer
// names no size, the size becomes the image packages' size in kilobytes
// (rounded up), which the client shows divided by 1024 as megabytes.
bool loadUpdatePackages(const std::string& folder, UpdateOffer& offer, std::string* error = nullptr);

// "version": the offer as "<data version>#<image version>#<size>". The
// request's query carries the client's image version ("ver") and platform.
RouteReply versionCheck(const ReceivedRequest& request, GameState& state);

// The package served at that request path, or null.
const std::string* findUpdatePackage(const GameState& state, const std::string& path);

}  // namespace devserver
