// The route table: every game path the local server answers, with what it
// does. Replies are a status character, '#', and the payload.
#include "core/DevServer.h"

namespace devserver {

const std::vector<Route>& routeTable() {
    static const std::vector<Route> routes = {
        {"__ping", "liveness check for scripts: answers 1#pong",
         [](const ReceivedRequest&, GameState&) { return RouteReply{"1#pong"}; }},
    };
    return routes;
}

}  // namespace devserver
