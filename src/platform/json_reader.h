#pragma once
// A quick reader for the plain JSON that scene files are made of, straight into the JSON
// library's document. It takes on only what it can read exactly as the library would
// (objects without repeated keys, arrays, strings of printable ASCII without escapes,
// numbers, true, false, null) and gives up on anything else, a fault included: the
// caller then parses with the library, which has the last word and the error messages.
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

// True with the document in `out` (the library's to the type and value), or false when
// the text is left to the library; `out` is then unspecified. Brackets nested deeper than
// maxDepth are left to it too.
bool readPlainJson(std::string_view text, nlohmann::json& out, int maxDepth);

}  // namespace engine
