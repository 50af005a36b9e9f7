#include "engine/network/HttpRequest.h"

namespace engine {

HttpRequest* HttpRequest::create() { return make<HttpRequest>(); }

const char* HttpRequest::typeName(Type type) {
    switch (type) {
        case Type::Get: return "GET";
        case Type::Post: return "POST";
        case Type::Put: return "PUT";
        case Type::Delete: return "DELETE";
    }
    return "GET";
}

void HttpRequest::setRequestData(const char* data, size_t length) {
    if (!data) length = 0;
    data_.assign(data, data + length);
}

void HttpRequest::invokeCallback(HttpClient* client, HttpResponse* response) {
    // Copies: the callback may replace the request's callbacks or drop the
    // last reference to its target.
    RefPtr<Ref> keepTarget = target_;
    Callback fn = callback_;
    Callback sel = selector_;
    if (fn) fn(client, response);
    if (sel) sel(client, response);
}

HttpResponse* HttpResponse::create(HttpRequest* request) { return make<HttpResponse>(constructWith(request)); }

}  // namespace engine
