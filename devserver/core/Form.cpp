/*
 * Decodes url-encoded bodies by splitting at '&', then splitting each piece at its first '=', and
 * percent-decoding last, so an escaped %26 or %3D stays inside its key or value.
 */
#include "core/Form.h"

#include <httplib.h>

namespace devserver {

// The percent codec is cpp-httplib's.
std::string percentDecode(const std::string& text, bool plusIsSpace) {
    return httplib::detail::decode_url(text, plusIsSpace);
}

std::string percentEncode(const std::string& text) { return httplib::detail::encode_query_param(text); }

std::vector<std::pair<std::string, std::string>> parseFormPairs(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string piece = body.substr(start, end - start);
        if (!piece.empty()) {
            // The first '=' alone separates, so "a=b=c" gives key "a" with value "b=c", and "=x"
            // gives an empty key.
            size_t eq = piece.find('=');
            if (eq == std::string::npos)
                out.emplace_back(percentDecode(piece), "");
            else
                out.emplace_back(percentDecode(piece.substr(0, eq)), percentDecode(piece.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

std::map<std::string, std::string> parseForm(const std::string& body) {
    std::map<std::string, std::string> out;
    for (auto& [k, v] : parseFormPairs(body)) out[k] = v;
    return out;
}

}  // namespace devserver
