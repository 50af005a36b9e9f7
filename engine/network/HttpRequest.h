// One HTTP exchange: the request the game fills in and hands to the client,
// and the response the client builds for it.
//
// Both are reference counted and live on the main thread only; the client's
// worker copies what it needs from a request when it is sent and never touches
// the objects themselves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { Get, Post, Put, Delete };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    static HttpRequest* create();

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    static const char* typeName(Type type);

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }

    // The body, sent byte for byte (binary safe).
    void setRequestData(const char* data, size_t length);
    void setRequestData(const std::string& data) { setRequestData(data.data(), data.size()); }
    const std::vector<char>& getRequestData() const { return data_; }
    std::string getRequestDataString() const { return std::string(data_.begin(), data_.end()); }

    // Extra header lines, "Name: value" each.
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // Caller's text, handed back unchanged with the response.
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    // The completion, called on the main thread. A function callback and a
    // target + member selector may both be set; the function runs first.
    void setResponseCallback(Callback fn) { callback_ = std::move(fn); }
    // The target is retained while the request is held, so the selector never
    // reaches a destroyed object.
    template <class T>
    void setResponseCallback(T* target, void (T::*selector)(HttpClient*, HttpResponse*)) {
        target_ = target;
        if (!target) {
            selector_ = nullptr;
            return;
        }
        selector_ = [target, selector](HttpClient* c, HttpResponse* r) { (target->*selector)(c, r); };
    }
    Ref* getTarget() const { return target_.get(); }
    bool hasResponseCallback() const { return callback_ || selector_; }
    // Runs the function callback, then the selector.
    void invokeCallback(HttpClient* client, HttpResponse* response);

    // Free-form data for the caller: a raw pointer (not owned) and an object (retained).
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    void setUserObject(Ref* object) { userObject_ = object; }
    Ref* getUserObject() const { return userObject_.get(); }

private:
    friend struct MakeAccess;
    HttpRequest() = default;
    Type type_ = Type::Get;
    std::string url_;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string tag_;
    Callback callback_;
    Callback selector_;
    RefPtr<Ref> target_;
    void* userData_ = nullptr;
    RefPtr<Ref> userObject_;
};

// What came back. `isSucceed` is true only when the transfer completed without
// a transport error and the HTTP status is 2xx; any other status (404, 500,
// ...) arrives with its code and body and `isSucceed` false. A transport
// failure has response code 0, the libcurl code in `getErrorCode` (7 could not
// connect, 28 timed out, ...) and libcurl's message in `getErrorBuffer`.
class HttpResponse : public Ref {
public:
    // Retains the request.
    static HttpResponse* create(HttpRequest* request);

    HttpRequest* getHttpRequest() const { return request_.get(); }

    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return responseCode_; }
    int getErrorCode() const { return errorCode_; }
    const std::string& getErrorBuffer() const { return errorBuffer_; }
    const std::vector<char>& getResponseData() const { return data_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }
    // Header lines as received, without line ends (the status line included).
    const std::vector<std::string>& getResponseHeader() const { return headers_; }

    void setSucceed(bool on) { succeed_ = on; }
    void setResponseCode(long code) { responseCode_ = code; }
    void setErrorCode(int code) { errorCode_ = code; }
    void setErrorBuffer(const std::string& text) { errorBuffer_ = text; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    void setResponseHeader(std::vector<std::string> headers) { headers_ = std::move(headers); }

private:
    friend struct MakeAccess;
    explicit HttpResponse(HttpRequest* request) : request_(request) {}
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long responseCode_ = 0;
    int errorCode_ = 0;
    std::string errorBuffer_;
    std::vector<char> data_;
    std::vector<std::string> headers_;
};

}  // namespace engine
