// Checks the source form of templates, scenes and data assets against the class tables without
// making anything of them. The loaders pass over members they do not know; the content build runs
// this check so that a document that does not fit its classes never ships.
#pragma once

#include <string>
#include <string_view>

namespace velk {

/// Each is false, with `error` naming the place inside the document and what is wrong there
/// ("root.components[0].fields._speed: wants a number"), for damaged text, an unknown component
/// or class, a field its class does not have or a value that does not fit its field.
bool CheckTemplateJson(std::string_view json, std::string& error);
bool CheckSceneJson(std::string_view json, std::string& error);
bool CheckDataJson(std::string_view json, std::string& error);

}  // namespace velk
